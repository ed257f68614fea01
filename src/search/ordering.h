// Move ordering of full-width nodes from the thread's ordering tables, and the pick of the
// next move by its key.
#pragma once
#include <cstdint>

#include "board/node.h"
#include "board/position.h"
#include "search/ordering_tables.h"

// Keys of the quiet moves the ordering knows best: the counter move, then the two killers;
// the history keys of other quiet moves lie below them.
constexpr uint32_t KEY_COUNTER_MOVE = 65511;
constexpr uint32_t KEY_KILLER = 65509;
constexpr uint32_t KEY_OLDER_KILLER = 65508;

struct SearchThread;
// Writes an ordering key into the high half of every move of Side in `list`, from the
// thread's tables and board.
template <int Side>
void orderMoves(SearchThread& t, Move* list, Move hashMove, Move entryMove, const NodeRecord& record);

// The move with the largest key (unsigned high half) from position i on, first
// among equals, swapped to position i.
inline Move pickMove(Move* list, int i) {
  int best = i;
  for (int k = i + 1; list[k] != 0; ++k)
    if (moveKey(list[k]) > moveKey(list[best])) best = k;
  const Move m = list[best];
  list[best] = list[i];
  list[i] = m;
  return m;
}
