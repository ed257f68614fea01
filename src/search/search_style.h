// The two search styles: the full-width search pruned only by the null move, and the
// selective search that reduces and prunes late moves near the leaves; and the evaluation the
// selective style uses, the network or the hand-written one.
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

// The classic style always evaluates by hand; the selective one by the choice below.
enum EvaluationChoice : int { EVALUATION_NETWORK = 0, EVALUATION_HANDWRITTEN = 1 };
constexpr int DEFAULT_EVALUATION = EVALUATION_NETWORK;

// Written by the front end between searches; the driver reads it once at each search's start.
extern std::atomic<int> evaluationChoice;

// "network" or "handwritten" as parseSearchStyle reads its names.
bool parseEvaluation(const char* text, int* choice);
const char* evaluationName(int choice);
// Sets evaluationChoice from a name; false (and no change) for an unknown one.
bool setEvaluation(const char* text);
