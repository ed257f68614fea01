// Move ordering of full-width nodes and the history, counter-move and killer
// tables that feed it, one of each per side.
#pragma once
#include <cstdint>

#include "board/node.h"
#include "board/position.h"

constexpr int HISTORY_SIZE = 4096;
constexpr int KILLER_PLIES = 40;

// All owned by the search thread; they persist across searches.
extern uint32_t historyTable[2][HISTORY_SIZE];
extern uint32_t historyMax[2];
extern uint16_t counterMoveTable[2][HISTORY_SIZE];
extern uint32_t killerTable[2][KILLER_PLIES];
extern int historyShift;

// Writes an ordering key into the high half of every move of Side in `list`.
template <int Side>
void orderMoves(Move* list, Move hashMove, Move entryMove, const NodeRecord& record);

inline void updateHistory(int side, Move move, int plies) {
  uint32_t& counter = historyTable[side][move & MOVE_SQUARES_MASK];
  counter += uint32_t(plies * plies);
  if (counter > historyMax[side]) historyMax[side] = counter;
}

inline void updateCutoff(int side, Move move, Move entryMove, int ply, int plies) {
  updateHistory(side, move, plies);
  counterMoveTable[side][entryMove & MOVE_SQUARES_MASK] = uint16_t(move);
  killerTable[side][ply] = withKey(move, killerTable[side][ply]);
}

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

// Start of a fresh search.
void ageHistory();
void clearCounterMoves();
void clearKillers();
