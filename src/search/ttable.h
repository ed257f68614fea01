// Transposition table: the parts the game layer resets.
#pragma once
#include <cstdint>

// Generation of the table, 1..255 during play, 0 right after a clear.
extern uint8_t tableAge;

// Zeroes every entry (nothing when the table is not allocated) and resets the age.
void clearTranspositionTable();
