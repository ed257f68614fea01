// The static evaluation of the search's node at ply p: the network's (on the thread's line of
// accumulators) when the search uses it, else the hand-written one.
#pragma once
#include "eval/evaluate.h"
#include "search/search_thread.h"

template <int Side>
inline int evaluateNode(SearchThread& t, NodeRecord& rec, int p) {
  if (!t.state.network) return evaluate(t.board, t.pawns, Side, rec);
  const nnue::Accumulator& acc = nnue::updatedAccumulator(t.network, p, t.board);
  if constexpr (nnue::CHECK_ACCUMULATOR) nnue::requireAccumulatorFresh(acc, t.board, "evaluation");
  return evaluateByNetwork(acc, t.board, Side, rec);
}
