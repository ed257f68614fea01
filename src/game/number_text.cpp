/*
 * Reads decimal numbers from the start of a text and limits their size instead of reporting
 * overflow. The readers share the handling of blanks and sign, and the count they return includes
 * both, so a caller can step past the number. When they return 0, `*out` is untouched.
 */
#include "game/number_text.h"

namespace {

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }
bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Blanks and an optional sign; returns the characters used and sets *negative.
int readSign(const char* text, bool* negative) {
  const char* p = text;
  while (isBlank(*p)) ++p;
  *negative = *p == '-';
  if (*p == '+' || *p == '-') ++p;
  return int(p - text);
}

// An integer saturated at +-bound; returns the characters used, 0 when none starts the text.
int readSaturated(const char* text, int64_t bound, int64_t* out) {
  bool negative = false;
  const char* p = text + readSign(text, &negative);
  if (!isDigit(*p)) return 0;
  int64_t value = 0;
  // Digits past the bound are still consumed but no longer added, so `value` stays below ten times
  // the bound. With bound 10000000, "123456789" stops growing at 12345678, is cut to the bound and
  // returns 9.
  for (; isDigit(*p); ++p)
    if (value < bound) value = value * 10 + (*p - '0');
  if (value > bound) value = bound;
  *out = negative ? -value : value;
  return int(p - text);
}

}  // namespace

int readBoundedInt(const char* text, int* out) {
  int64_t value = 0;
  const int used = readSaturated(text, NUMBER_BOUND, &value);
  if (used > 0) *out = int(value);
  return used;
}

int readLargeInt(const char* text, int64_t* out) { return readSaturated(text, LARGE_NUMBER_BOUND, out); }

int readBoundedMs(const char* text, int64_t* out) {
  bool negative = false;
  const char* p = text + readSign(text, &negative);
  // ".5" is a number but "." is not; "5." is read as 5000 and uses both characters.
  if (!isDigit(*p) && !(*p == '.' && isDigit(p[1]))) return 0;
  int64_t seconds = 0;
  for (; isDigit(*p); ++p)
    if (seconds < NUMBER_BOUND) seconds = seconds * 10 + (*p - '0');
  if (seconds > NUMBER_BOUND) seconds = NUMBER_BOUND;
  int64_t ms = 0;
  if (*p == '.') {
    ++p;
    // The scale runs 100, 10, 1, then 0, so later digits are consumed without effect: "1.2345"
    // gives 1234.
    for (int64_t scale = 100; isDigit(*p); ++p, scale /= 10) ms += (*p - '0') * scale;
  }
  const int64_t value = seconds * 1000 + ms;
  *out = negative ? -value : value;
  return int(p - text);
}
