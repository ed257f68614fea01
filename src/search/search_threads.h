// The helper threads of a parallel search: each searches the main search's root on its own
// board and tables, at slightly differing depths, and shares only the transposition table
// with the others; the main thread keeps the clock, the move and the thinking lines.
#pragma once
#include "board/position.h"

// Threads a search may use, the main one included.
constexpr int MAX_SEARCH_THREADS = 64;

// Sets the number of search threads (clamped to 1..MAX_SEARCH_THREADS) and starts the
// helpers it needs, which then wait parked between searches. Takes effect at the next search.
void setSearchThreads(int count);
int searchThreads();

// What a helper needs of the main search's root once its preparation is done.
struct HelperStart {
  const Position* position;  // keys computed
  const Move* rootMoves;     // in the main search's order, excluded moves flagged illegal
  int side;
  int startDepth;
  int maxIterations;
  bool fresh;  // the ordering tables start afresh
};
// Called by the main search thread: starts every helper on the root (no helper for one
// thread). The root preparation's tables and the calling thread's search state (repetition
// table, style, draw score) are copied or read as they stand; none may change until
// stopHelpers has returned.
void startHelpers(const HelperStart& start);
// Ends the helpers' searches and returns once every helper is parked again.
void stopHelpers();
// A search without helpers starts: searchedNodes counts the main thread's alone.
void forgetHelperNodes();
