#include "search/ordering.h"

#include <cstring>

#include "board/movegen.h"

uint32_t historyTable[2][HISTORY_SIZE];
uint32_t historyMax[2];
uint16_t counterMoveTable[2][HISTORY_SIZE];
uint32_t killerTable[2][KILLER_PLIES];
int historyShift = 0;

namespace {

// True when `to` is attacked by a pawn of the side other than S.
template <int S>
inline bool enemyPawnAttacks(int to) {
  const SearchBoard& b = searchBoard;
  if (S == WHITE) {
    if (to > 55) return false;
    if (fileOf(to) != 0) {
      const int e = b.board[to + 7];
      if (e != EMPTY && b.pieceKind[e] == BLACK_PAWN) return true;
    }
    if (fileOf(to) != 7) {
      const int e = b.board[to + 9];
      if (e != EMPTY && b.pieceKind[e] == BLACK_PAWN) return true;
    }
  } else {
    if (to < 8) return false;
    if (fileOf(to) != 7) {
      const int e = b.board[to - 7];
      if (e != EMPTY && b.pieceKind[e] == WHITE_PAWN) return true;
    }
    if (fileOf(to) != 0) {
      const int e = b.board[to - 9];
      if (e != EMPTY && b.pieceKind[e] == WHITE_PAWN) return true;
    }
  }
  return false;
}

}  // namespace

template <int S>
void orderMoves(Move* list, Move hashMove, Move entryMove, const NodeRecord& record) {
  int shift = 0;
  for (uint32_t rest = historyMax[S] >> 15; rest != 0; rest >>= 1) ++shift;
  historyShift = shift;
  const int ply = record.searchPly;
  const uint32_t counter = entryMove != 0 ? counterMoveTable[S][entryMove & 0xFFF] : 0xFFFFFFFFu;
  const uint32_t killers = killerTable[S][ply < KILLER_PLIES ? ply : KILLER_PLIES - 1];
  const uint32_t killerLow = moveCode(killers), killerHigh = moveKey(killers);
  const SearchBoard& b = searchBoard;
  const uint32_t* history = historyTable[S];
  for (Move* e = list; *e != 0; ++e) {
    const Move m = *e;
    uint32_t key;
    if (m == hashMove) {
      key = 65535;
    } else if (m & MOVE_PROMOTION_BIT) {
      key = 65530 - (m >> 12);
    } else {
      const int to = moveTo(m);
      const int victim = b.board[to];
      const int attacker = b.board[moveFrom(m)];
      if (victim != EMPTY) {
        const int gain = (b.pieceValue[victim] - b.pieceValue[attacker]) / 400;
        key = gain < 0 && enemyPawnAttacks<S>(to) ? 0 : uint16_t(65520 + gain);
      } else if (b.pieceValue[attacker] > 512 && b.pieceKind[attacker] <= KNIGHT && enemyPawnAttacks<S>(to)) {
        key = 0;
      } else if (m == counter) {
        key = 65511;
      } else if (m == killerLow) {
        key = 65509;
      } else if (m == killerHigh) {
        key = 65508;
      } else {
        key = history[m & 0xFFF] >> shift;
      }
    }
    *e = withKey(m, key);
  }
}

template void orderMoves<WHITE>(Move*, Move, Move, const NodeRecord&);
template void orderMoves<BLACK>(Move*, Move, Move, const NodeRecord&);

void ageHistory() {
  for (int side = 0; side < 2; ++side) {
    for (uint32_t& c : historyTable[side]) c >>= 8;
    historyMax[side] >>= 8;
  }
  historyShift = 0;
}

void clearCounterMoves() { memset(counterMoveTable, 0, sizeof counterMoveTable); }

void clearKillers() { memset(killerTable, 0, sizeof killerTable); }
