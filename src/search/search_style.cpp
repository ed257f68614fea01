/*
 * Holds the chosen search style and converts between its value and its name.
 */
#include "search/search_style.h"

#include <strings.h>

#include <cstring>

std::atomic<int> searchStyle{DEFAULT_SEARCH_STYLE};

namespace {

// Indexed by SearchStyle, so the order must follow the enum.
const char* const styleNames[] = {"classic", "selective"};

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

}  // namespace

bool parseSearchStyle(const char* text, int* style) {
  while (isBlank(*text)) ++text;
  size_t n = strlen(text);
  while (n > 0 && isBlank(text[n - 1])) --n;
  for (int s = SEARCH_CLASSIC; s <= SEARCH_SELECTIVE; ++s) {
    // The length test comes first because strncasecmp over n characters alone would accept "sel"
    // or a blank text.
    if (strlen(styleNames[s]) == n && strncasecmp(text, styleNames[s], n) == 0) {
      *style = s;
      return true;
    }
  }
  return false;
}

// Any value other than classic reads as selective, keeping the index in range.
const char* searchStyleName(int style) { return styleNames[style == SEARCH_CLASSIC ? SEARCH_CLASSIC : SEARCH_SELECTIVE]; }

bool setSearchStyle(const char* text) {
  int style = 0;
  if (!parseSearchStyle(text, &style)) return false;
  searchStyle.store(style);
  return true;
}
