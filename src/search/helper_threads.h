// The helper threads of a parallel search: each searches the main search's root on its own
// board and tables, at slightly differing depths, and shares only the transposition table
// with the others; the main thread keeps the clock, the move and the thinking lines.
#pragma once
#include "board/position.h"
#include "search/search_state.h"

struct SearchThread;

// Threads a search may use, the main one included.
constexpr int MAX_SEARCH_THREADS = 64;

// Sets the number of search threads (clamped to 1..MAX_SEARCH_THREADS), gives each helper it
// needs its own SearchThread record and starts it; the helpers then wait parked between
// searches. Takes effect at the next search.
void setSearchThreads(int count);
int searchThreads();

// What a helper needs of the main search's root once its preparation is done.
struct HelperStart {
  const SearchThread* main;  // the main search's record: its repetition table
  const Position* position;  // keys computed
  const Move* rootMoves;     // in the main search's order, excluded moves flagged illegal
  SearchSetup setup;         // the main search's
  int startDepth;
  int maxIterations;
};
// Called by the main search thread: starts every helper on the root (no helper for one
// thread). The root preparation's tables and the main record's repetition table are copied
// or read as they stand; none may change until stopHelpers has returned, but for the main
// search's own line in its repetition table, copied before.
void startHelpers(const HelperStart& start);
// Ends the helpers' searches and returns once every helper is parked again.
void stopHelpers();
// A search without helpers starts: searchedNodes counts the main thread's alone.
void forgetHelperNodes();
