// The table walks shared by the game generators and the search: attacks on a
// square and the pseudo-legal moves of a side, over any record that has the
// piece arrays (a Position or the search board).
#pragma once
#include <cstdint>
#include <cstdlib>

#include "board/castling.h"
#include "board/side_constants.h"
#include "board/tables.h"

// The first slot of `attacker`, from `firstSlot` on, that attacks `target`; -1 if none.
// A pawn attacks one diagonal step in its direction of travel; the king is known by its slot.
template <class Pieces>
inline int attackingSlot(const Pieces& p, int target, int attacker, int firstSlot) {
  const SideConstants& a = sideConstants[attacker];
  for (int i = firstSlot; i < a.firstSlot + 16; ++i) {
    const int s = p.pieceSquare[i];
    if (s < 0) continue;
    const int d = lineStep[s][target];
    if (d == 0) continue;
    const int kind = p.pieceKind[i];
    const int step = stepKind[std::abs(d)];
    if (step == STEP_KNIGHT) {
      if (kind == KNIGHT) return i;
      continue;
    }
    const bool straight = step == STEP_STRAIGHT;
    if (kind == QUEEN || kind == (straight ? ROOK : BISHOP)) {
      int sq = s + d;
      while (sq != target && p.board[sq] == EMPTY) sq += d;
      if (sq == target) return i;
    } else if (s + d == target) {
      if (i == a.kingSlot) return i;
      if (!straight && kind == a.pawnKind && (d > 0) == (a.pawnDir > 0)) return i;
    }
  }
  return -1;
}

// Lists the pseudo-legal moves of Side in the generators' order: slots in
// order (pawns by their table, pieces by their rays), then en passant when
// `entryMove` of the other side was a double step, then castling by the given
// states and empty squares. Returns the count; the list is not terminated.
template <int Side, class Pieces>
inline int listPseudoMoves(const Pieces& p, const int32_t* castling, Move* list, Move entryMove) {
  constexpr int Other = 1 - Side;
  const SideConstants& me = sideConstants[Side];
  const int enemyBits = sideConstants[Other].colourBits;
  int n = 0;
  for (int i = me.firstSlot; i < me.firstSlot + 16; ++i) {
    const int s = p.pieceSquare[i];
    if (s < 0) continue;
    const int kind = p.pieceKind[i];
    if (kind == me.pawnKind) {
      const PawnStep* e = pawnMoveTable[Side][s];
      while (e->target >= 0) {
        const int t = e->target;
        const int b = p.board[t];
        bool listed;
        if (e->flags & PAWN_PUSH) {
          if (b != EMPTY) {
            e += e->skip;  // a blocked push also drops the double step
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
    } else if (kind >= KING && kind <= KNIGHT) {
      const StepEntry* e = moveTable[kind][s];
      while (e->target >= 0) {
        const int b = p.board[e->target];
        if (b == EMPTY) {
          list[n++] = makeMoveWord(s, e->target);
          ++e;
        } else {
          if (colourBits(b) == enemyBits) list[n++] = makeMoveWord(s, e->target);
          e += e->skip;  // the rest of this ray is blocked
        }
      }
    }
  }
  if (entryMove != 0) {
    const int to = moveTo(entryMove), from = moveFrom(entryMove);
    const SideConstants& mover = sideConstants[Other];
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
  if (castling[me.shortCastleIndex] == CASTLE_ALLOWED && castlingRoomFree<Side, WING_SHORT>(p))
    list[n++] = classicCastling(Side) ? me.shortCastle : castlingMoveWord(Side, WING_SHORT);
  if (castling[me.longCastleIndex] == CASTLE_ALLOWED && castlingRoomFree<Side, WING_LONG>(p))
    list[n++] = classicCastling(Side) ? me.longCastle : castlingMoveWord(Side, WING_LONG);
  return n;
}
