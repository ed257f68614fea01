// Bounded number readers for protocol and configuration text: no input can overflow them.
#pragma once
#include <cstdint>

// Numbers are saturated here, so that later arithmetic (minutes * 60, centiseconds * 10)
// stays far inside 32 bits.
constexpr long NUMBER_BOUND = 10000000L;

// Reads an integer after optional blanks and sign, saturated at +-NUMBER_BOUND; returns the
// characters used, 0 when no number starts the text.
int readBoundedInt(const char* text, int* out);
// Counts beyond 32 bits (nodes, milliseconds of a long game) are saturated here instead.
constexpr int64_t LARGE_NUMBER_BOUND = 1000000000000000LL;
int readLargeInt(const char* text, int64_t* out);

// `value` brought into [lo, hi], as an int (the bounds lie within its range).
constexpr int clampToInt(int64_t value, int64_t lo, int64_t hi) {
  return int(value < lo ? lo : value > hi ? hi : value);
}
// Reads a decimal number of seconds ("5", "0.02", "1.5") as milliseconds, saturated at
// NUMBER_BOUND seconds; digits beyond the millisecond are dropped. Returns the characters used.
int readBoundedMs(const char* text, int64_t* out);
