// Endgame tablebases: start-up of the access layer.
#pragma once

// Initialises the tablebases from the configured directory and cache size.
void initTablebasesFromConfiguration();
