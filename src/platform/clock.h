// Millisecond clock from a whole-second origin, and sleeping.
#pragma once
#include <cstdint>

// Takes the clock origin (the current whole second).
void initClock();
// Milliseconds since the origin.
uint32_t clockMs();
inline uint32_t elapsedSince(uint32_t t) { return clockMs() - t; }
void sleepMs(uint32_t ms);
