// Millisecond clock from a whole-second origin, and sleeping.
#pragma once
#include <cstdint>

// Takes the clock origin (the current whole second).
void initClock();
// Milliseconds since the origin.
uint32_t clockMs();
inline uint32_t elapsedSince(uint32_t t) { return clockMs() - t; }
void sleepMs(uint32_t ms);
// A seed for the pseudo-random generator from the clock's microseconds and the process: two
// engines started in the same second still draw different book moves.
unsigned clockSeed();
