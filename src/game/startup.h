// Start-up tables, built once per process before the first position is made.
#pragma once

void initStartupTables();
