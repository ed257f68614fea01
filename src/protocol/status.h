// The "." status line of a running search.
#pragma once

void printStatusLine();
