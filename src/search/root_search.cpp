#include "search/root_search.h"

#include <cstdio>
#include <cstring>

#include "eval/nnue.h"
#include "search/search_node.h"
#include "search/search_state.h"
#include "search/search_thread.h"

int searchRootMove(SearchThread& t, int side, Move move, int flags, int depth, int alpha, int beta,
                   const Position& position) {
  NodeRecord record;
  loadSearchNode(position, t.board, record);
  // The root has no entry move: nothing was captured on the way to it.
  if (record.lastMove == 0) record.lastMove = lastMoveWord(0, EMPTY);
  // The line's accumulators start from the root's, never from what an earlier search left.
  if (t.state.network) {
    nnue::refreshAccumulator(t.network[0].acc, t.board);
    t.network[0].computed = true;
  }
  SearchBoard before;
  memcpy(&before, &t.board, sizeof before);
  const int score = side == BLACK ? searchWhite(t, move, flags, depth * PLY, alpha, beta, &record)
                                  : searchBlack(t, move, flags, depth * PLY, alpha, beta, &record);
  if (memcmp(&before, &t.board, sizeof before) != 0) {
    searchDisplay.boardMismatchCount.fetch_add(1);
    fprintf(stderr, "internal error 333\n");
  }
  return score;
}

void resetRootScores(Move* list) {
  for (Move* e = list; *e != 0; ++e) *e = withScore(*e, -SCORE_INFINITE);
}

void sortRootMoves(Move* list) {
  for (int i = 0; list[i] != 0; ++i) {
    int best = i;
    for (int k = i + 1; list[k] != 0; ++k)
      if (moveScore(list[k]) > moveScore(list[best])) best = k;
    if (best == i) continue;
    const Move m = list[best];
    memmove(&list[i + 1], &list[i], sizeof(Move) * size_t(best - i));
    list[i] = m;
  }
}

void startIteration(SearchState& state, Position& position, Move* rootMoves, int depth) {
  position.searchPly = 0;
  state.maxExtensionPly = extensionPlyLimit(depth);
  state.selDepth = 0;
  resetRootScores(rootMoves);
}
