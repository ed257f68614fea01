#include "search/search_style.h"

#include <strings.h>

#include <cstring>

std::atomic<int> searchStyle{DEFAULT_SEARCH_STYLE};
std::atomic<int> evaluationChoice{DEFAULT_EVALUATION};

namespace {

const char* const styleNames[] = {"classic", "selective"};
const char* const evaluationNames[] = {"network", "handwritten"};

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// The index of `text` among the two names, in any case, blanks around it allowed.
bool parseName(const char* text, const char* const (&names)[2], int* index) {
  while (isBlank(*text)) ++text;
  size_t n = strlen(text);
  while (n > 0 && isBlank(text[n - 1])) --n;
  for (int s = 0; s < 2; ++s) {
    if (strlen(names[s]) == n && strncasecmp(text, names[s], n) == 0) {
      *index = s;
      return true;
    }
  }
  return false;
}

}  // namespace

bool parseSearchStyle(const char* text, int* style) { return parseName(text, styleNames, style); }

const char* searchStyleName(int style) {
  return styleNames[style == SEARCH_CLASSIC ? SEARCH_CLASSIC : SEARCH_SELECTIVE];
}

bool setSearchStyle(const char* text) {
  int style = 0;
  if (!parseSearchStyle(text, &style)) return false;
  searchStyle.store(style);
  return true;
}

bool parseEvaluation(const char* text, int* choice) { return parseName(text, evaluationNames, choice); }

const char* evaluationName(int choice) {
  return evaluationNames[choice == EVALUATION_HANDWRITTEN ? EVALUATION_HANDWRITTEN : EVALUATION_NETWORK];
}

bool setEvaluation(const char* text) {
  int choice = 0;
  if (!parseEvaluation(text, &choice)) return false;
  evaluationChoice.store(choice);
  return true;
}
