#include "search/make.h"

#include "board/move_walk.h"

bool boardSquareAttacked(int target, int attacker) {
  return attackingSlot(searchBoard, target, attacker, sideConstants[attacker].firstSlot) >= 0;
}

int checkingSlot(int M) {
  const int king = searchBoard.pieceSquare[sideConstants[1 - M].kingSlot];
  if (king < 0) return 0;
  const int slot = attackingSlot(searchBoard, king, M, sideConstants[M].firstSlot + 1);
  return slot < 0 ? 0 : slot;
}

template <int S>
int listSearchMoves(Move* list, Move entryMove, const int32_t* castling) {
  const int n = listPseudoMoves<S>(searchBoard, castling, list, entryMove);
  list[n] = 0;
  return n;
}

template int listSearchMoves<WHITE>(Move*, Move, const int32_t*);
template int listSearchMoves<BLACK>(Move*, Move, const int32_t*);
