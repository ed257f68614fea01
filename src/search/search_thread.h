// One search thread's own state in one record, handed down the node functions: its board,
// search state, ordering tables, principal-variation chains, repetition table, node counter,
// the network's accumulators along the line and the evaluation's and the tablebase probe's
// scratch. Only the transposition table, the network and what root preparation computes are
// shared between the threads.
#pragma once
#include <atomic>
#include <cstdint>

#include "board/node.h"
#include "board/repetition.h"
#include "egtb/probe.h"
#include "eval/nnue.h"
#include "eval/pawn_cache.h"
#include "search/ordering_tables.h"
#include "search/pv.h"
#include "search/score.h"
#include "search/search_state.h"

struct SearchThread {
  SearchBoard board{};
  SearchState state{};
  // The display's count for a main search, a helper's own slot otherwise.
  std::atomic<uint64_t>* nodeCounter = &searchDisplay.nodeCount;
  PawnCacheUse pawns{&pawnCache, {0, 0}};
  TablebaseScratch tablebase{};
  PVChains pv{};
  OrderingTables ordering{};
  RepetitionTable repetition{};
  // The network's accumulator of the line's node at each ply (0 the root) and the features
  // its entry move changed: a take-back, and the long jump that ends a search, leave it as
  // it is; a node marks its ply not computed on entry.
  nnue::NetworkPly network[MAX_PLY + 2]{};
};

// The main search's record: owned by the thread running searchPosition (one search at a
// time), which also fills its repetition table before the search.
extern SearchThread mainSearch;

inline void countNode(SearchThread& t) {
  std::atomic<uint64_t>& c = *t.nodeCounter;
  c.store(c.load(std::memory_order_relaxed) + 1, std::memory_order_relaxed);
}

inline void pollClockWhenDue(SearchThread& t) {
  if ((t.nodeCounter->load(std::memory_order_relaxed) & t.state.pollMask) == 0) pollClock(t.state);
}

// Sets the thread's state up for a search, from the main search's set-up or a helper's.
void startSearchOn(SearchThread& t, const SearchSetup& setup);
