// What the move ordering learns from cut-offs: the history, counter-move, killer and
// follow-up tables, one of each per side, with the updates the nodes make to them.
#pragma once
#include <cstdint>

#include "board/node.h"
#include "board/position.h"

constexpr int HISTORY_SIZE = 4096;
constexpr int KILLER_PLIES = 40;
// Follow-up history (selective style): how a quiet move fared after the opponent's last move,
// both taken as piece kind and destination; a signed counter kept within FOLLOW_MAX.
constexpr int FOLLOW_INDEX = 7 * 64;
constexpr int FOLLOW_MAX = 16384;

// What the ordering learns from cut-offs, one table of each per side.
struct OrderingTables {
  uint32_t historyTable[2][HISTORY_SIZE];              // by the move's squares
  uint32_t historyMax[2];                              // the largest history counter
  uint16_t counterMoveTable[2][HISTORY_SIZE];          // by the entry move's squares
  uint32_t killerTable[2][KILLER_PLIES];               // two killers a ply, packed in one word
  int historyShift;                                    // shift that keeps history keys below the killers
  int16_t followTable[2][FOLLOW_INDEX][FOLLOW_INDEX];  // by the entry move's and the move's kind and square
};
// One set per search thread, in its SearchThread record; it persists across searches.

inline void updateHistory(OrderingTables& ordering, int side, Move move, int plies) {
  uint32_t& counter = ordering.historyTable[side][move & MOVE_SQUARES_MASK];
  counter += uint32_t(plies * plies);
  if (counter > ordering.historyMax[side]) ordering.historyMax[side] = counter;
}

// A quiet move searched before the one that cut off: its counter loses what a cut-off adds.
inline void penalizeHistory(OrderingTables& ordering, int side, Move move, int plies) {
  uint32_t& counter = ordering.historyTable[side][move & MOVE_SQUARES_MASK];
  const uint32_t malus = uint32_t(plies * plies);
  counter = counter > malus ? counter - malus : 0;
}

inline void updateCutoff(OrderingTables& ordering, int side, Move move, Move entryMove, int ply, int plies) {
  updateHistory(ordering, side, move, plies);
  ordering.counterMoveTable[side][entryMove & MOVE_SQUARES_MASK] = uint16_t(move);
  ordering.killerTable[side][ply] = withKey(move, ordering.killerTable[side][ply]);
}

// The follow-up row of the moves answering `entryMove` (already played), none for a null move.
inline int16_t* followRow(OrderingTables& ordering, const SearchBoard& b, int side, Move entryMove) {
  if (entryMove == 0) return nullptr;
  const int to = moveTo(entryMove);
  return ordering.followTable[side][b.pieceKind[b.board[to]] * 64 + to];
}

// The follow-up column of a move not yet played.
inline int followColumn(const SearchBoard& b, Move m) { return b.pieceKind[b.board[moveFrom(m)]] * 64 + moveTo(m); }

// Moves the counter toward +-FOLLOW_MAX by `bonus` (signed), less the closer it is.
inline void updateFollow(const SearchBoard& b, int16_t* row, Move m, int bonus) {
  int16_t& v = row[followColumn(b, m)];
  v = int16_t(v + bonus - v * (bonus < 0 ? -bonus : bonus) / FOLLOW_MAX);
}

// Start of a fresh search.
void ageHistory(OrderingTables& ordering);
void clearCounterMoves(OrderingTables& ordering);
void clearKillers(OrderingTables& ordering);
// All of them and the follow-up history, as every thread does at the start of a fresh search.
void startFreshOrdering(OrderingTables& ordering);
