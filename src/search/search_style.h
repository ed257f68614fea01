// The two search styles: the full-width search pruned only by the null move, and the
// selective search that reduces and prunes late moves near the leaves.
#pragma once
#include <atomic>

enum SearchStyle : int { SEARCH_CLASSIC = 0, SEARCH_SELECTIVE = 1 };
constexpr int DEFAULT_SEARCH_STYLE = SEARCH_SELECTIVE;

// Written by the front end between searches (configuration, options); the driver reads it
// once at the start of each search.
extern std::atomic<int> searchStyle;

// "classic" or "selective" in any case, blanks around it allowed; false for anything else.
bool parseSearchStyle(const char* text, int* style);
const char* searchStyleName(int style);
// Sets searchStyle from a name; false (and no change) for an unknown one.
bool setSearchStyle(const char* text);
