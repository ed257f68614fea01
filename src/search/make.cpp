#include "search/make.h"

bool boardSquareAttacked(int target, int attacker) {
  const SideConstants& a = sideConstants[attacker];
  const SearchBoard& b = searchBoard;
  for (int i = a.firstSlot; i < a.firstSlot + 16; ++i) {
    const int s = b.pieceSquare[i];
    if (s < 0) continue;
    const int d = lineStep[s][target];
    if (d == 0) continue;
    const int kind = b.pieceKind[i];
    const int step = stepKind[std::abs(d)];
    if (step == STEP_KNIGHT) {
      if (kind == KNIGHT) return true;
      continue;
    }
    const bool straight = step == STEP_STRAIGHT;
    if (kind == QUEEN || kind == (straight ? ROOK : BISHOP)) {
      int sq = s + d;
      while (sq != target && b.board[sq] == EMPTY) sq += d;
      if (sq == target) return true;
    } else if (s + d == target) {
      if (i == a.kingSlot) return true;
      if (!straight && kind == a.pawnKind && (d > 0) == (a.pawnDir > 0)) return true;
    }
  }
  return false;
}

int checkingSlot(int M) {
  const int N = 1 - M;
  const SearchBoard& b = searchBoard;
  const int king = b.pieceSquare[sideConstants[N].kingSlot];
  if (king < 0) return 0;
  const SideConstants& a = sideConstants[M];
  for (int i = a.firstSlot + 1; i < a.firstSlot + 16; ++i) {
    const int s = b.pieceSquare[i];
    if (s < 0) continue;
    const int d = lineStep[s][king];
    if (d == 0) continue;
    const int kind = b.pieceKind[i];
    const int step = stepKind[std::abs(d)];
    if (step == STEP_KNIGHT) {
      if (kind == KNIGHT) return i;
      continue;
    }
    const bool straight = step == STEP_STRAIGHT;
    if (kind == QUEEN || kind == (straight ? ROOK : BISHOP)) {
      int sq = s + d;
      while (sq != king && b.board[sq] == EMPTY) sq += d;
      if (sq == king) return i;
    } else if (s + d == king && !straight && kind == a.pawnKind && (d > 0) == (a.pawnDir > 0)) {
      return i;
    }
  }
  return 0;
}

template <int S>
int listSearchMoves(Move* list, Move entryMove, const int32_t* castling) {
  constexpr int O = 1 - S;
  const SideConstants& me = sideConstants[S];
  const int enemyBits = sideConstants[O].colourBits;
  const SearchBoard& p = searchBoard;
  int n = 0;
  for (int i = me.firstSlot; i < me.firstSlot + 16; ++i) {
    const int s = p.pieceSquare[i];
    if (s < 0) continue;
    const int kind = p.pieceKind[i];
    if (kind == me.pawnKind) {
      const PawnStep* e = pawnMoveTable[S][s];
      while (e->target >= 0) {
        const int t = e->target;
        const int b = p.board[t];
        bool listed;
        if (e->flags & PAWN_PUSH) {
          if (b != EMPTY) {
            e += e->skip;
            continue;
          }
          listed = true;
        } else {
          listed = b != EMPTY && colourBits(b) == enemyBits;
        }
        if (listed) {
          const Move m = makeMoveWord(s, t);
          if (e->flags & PAWN_PROMOTES) {
            list[n++] = m | MOVE_PROMOTE_QUEEN;
            list[n++] = m | MOVE_PROMOTE_ROOK;
            list[n++] = m | MOVE_PROMOTE_BISHOP;
            list[n++] = m | MOVE_PROMOTE_KNIGHT;
          } else {
            list[n++] = m;
          }
        }
        ++e;
      }
    } else {
      const StepEntry* e = moveTable[kind][s];
      while (e->target >= 0) {
        const int b = p.board[e->target];
        if (b == EMPTY) {
          list[n++] = makeMoveWord(s, e->target);
          ++e;
        } else {
          if (colourBits(b) == enemyBits) list[n++] = makeMoveWord(s, e->target);
          e += e->skip;
        }
      }
    }
  }
  if (entryMove != 0) {
    const int to = moveTo(entryMove), from = moveFrom(entryMove);
    const SideConstants& mover = sideConstants[O];
    const int piece = p.board[to];
    if (piece != EMPTY && p.pieceKind[piece] == mover.pawnKind && rankOf(from) == mover.pawnStartRank &&
        to - from == 2 * mover.pawnDir) {
      const int passed = from + mover.pawnDir;
      const int f = fileOf(to);
      for (int side = -1; side <= 1; side += 2) {
        if ((side < 0 && f == 0) || (side > 0 && f == 7)) continue;
        const int b = p.board[to + side];
        if (b != EMPTY && colourBits(b) == me.colourBits && p.pieceKind[b] == me.pawnKind)
          list[n++] = makeMoveWord(to + side, passed, MOVE_EN_PASSANT);
      }
    }
  }
  const int home = me.homeRank * 8;
  if (castling[me.shortCastleIndex] == CASTLE_ALLOWED && p.board[home + 5] == EMPTY && p.board[home + 6] == EMPTY)
    list[n++] = me.shortCastle;
  if (castling[me.longCastleIndex] == CASTLE_ALLOWED && p.board[home + 1] == EMPTY && p.board[home + 2] == EMPTY &&
      p.board[home + 3] == EMPTY)
    list[n++] = me.longCastle;
  list[n] = 0;
  return n;
}

template int listSearchMoves<WHITE>(Move*, Move, const int32_t*);
template int listSearchMoves<BLACK>(Move*, Move, const int32_t*);
