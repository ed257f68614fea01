#include "search/make.h"

#include "board/move_walk.h"

bool boardSquareAttacked(int target, int attacker) {
  return attackingSlot(searchBoard, target, attacker, sideConstants[attacker].firstSlot) >= 0;
}

int checkingSlot(int mover) {
  const int king = searchBoard.pieceSquare[sideConstants[1 - mover].kingSlot];
  if (king < 0) return 0;
  const int slot = attackingSlot(searchBoard, king, mover, sideConstants[mover].firstSlot + 1);
  return slot < 0 ? 0 : slot;
}

template <int Side>
int listSearchMoves(Move* list, Move entryMove, const int32_t* castling) {
  const int n = listPseudoMoves<Side>(searchBoard, castling, list, entryMove);
  list[n] = 0;
  return n;
}

template int listSearchMoves<WHITE>(Move*, Move, const int32_t*);
template int listSearchMoves<BLACK>(Move*, Move, const int32_t*);
