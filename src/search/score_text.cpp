/*
 * Formats a search score as short text, testing the special codes before mates because they too
 * exceed 32000.
 */
#include "search/score_text.h"

#include <cstdio>
#include <cstdlib>

void scoreText(char* buf, size_t size, int score) {
  const char sign = score <= 0 ? '-' : '+';
  const int m = std::abs(score);
  // A score of 32695 is five plies from mate, rounded up to "+MAT3 ".
  if (score == 32761) snprintf(buf, size, " ");
  else if (m == 32767) snprintf(buf, size, "%cINF ", sign);
  else if (m > 32000) snprintf(buf, size, "%cMAT%d ", sign, (32700 - m) / 2 + (32700 - m) % 2);
  else snprintf(buf, size, "%+4.2f ", score / 400.0);
}
