// Playing and taking back moves on the SearchBoard with the node's record kept
// up to date incrementally, and the attack, legality and check tests.
#pragma once
#include <cstdlib>

#include "board/hashkeys.h"
#include "board/movegen.h"
#include "board/tables.h"
#include "eval/prepare.h"
#include "board/node.h"

namespace searchmake {

inline void key(NodeRecord& r, int black, int kind, int sq) {
  const int k = zobristIndex(black, kind, sq);
  r.hashIndex ^= int32_t(zobristIndexKey[k]);
  const uint64_t l = zobristLockKey[k];
  r.hashLock[0] ^= int32_t(uint32_t(l));
  r.hashLock[1] ^= int32_t(uint32_t(l >> 32));
}

inline void pawnKey(NodeRecord& r, int black, int sq) {
  const int k = zobristIndex(black, black ? BLACK_PAWN : WHITE_PAWN, sq);
  r.pawnHashIndex ^= int32_t(zobristIndexKey[k]);
  const uint64_t l = zobristLockKey[k];
  r.pawnHashLock[0] ^= int32_t(uint32_t(l));
  r.pawnHashLock[1] ^= int32_t(uint32_t(l >> 32));
}

inline void castleKey(NodeRecord& r, int black) {
  const int k = castlingKeyIndex(black, r.castling);
  r.hashIndex ^= int32_t(zobristIndexKey[k]);
  const uint64_t l = zobristLockKey[k];
  r.hashLock[0] ^= int32_t(uint32_t(l));
  r.hashLock[1] ^= int32_t(uint32_t(l >> 32));
}

// Piece-square value of a man of side M, signed for White's balance.
template <int M>
inline int placement(int kind, int sq) {
  return M == WHITE ? whitePieceSquare[kind][sq] : -blackPieceSquare[kind][sq];
}

// True when a pawn of `side` stands on ranks 2..7 of `file`.
inline bool pawnOnFile(int side, int file) {
  const int kind = sideConstants[side].pawnKind;
  for (int sq = 8 + file; sq < 56; sq += 8) {
    const int e = searchBoard.board[sq];
    if (e != EMPTY && searchBoard.pieceKind[e] == kind) return true;
  }
  return false;
}

template <int M>
inline void loseRookRight(NodeRecord& r, int slot) {
  const SideConstants& c = sideConstants[M];
  int index = -1;
  if (slot == c.shortRookSlot && r.castling[c.shortCastleIndex] == CASTLE_ALLOWED) index = c.shortCastleIndex;
  else if (slot == c.longRookSlot && r.castling[c.longCastleIndex] == CASTLE_ALLOWED) index = c.longCastleIndex;
  if (index < 0) return;
  castleKey(r, M);
  r.castling[index] = CASTLE_LOST;
  castleKey(r, M);
}

}  // namespace searchmake

// Plays `move` of side M on the SearchBoard and the record; returns the captured slot (EMPTY = none).
template <int M>
inline int playMove(Move move, NodeRecord& r) {
  using namespace searchmake;
  constexpr int N = 1 - M;
  const SideConstants& me = sideConstants[M];
  SearchBoard& b = searchBoard;
  const int from = moveFrom(move), to = moveTo(move);
  const int q = b.board[from];
  const int kind = b.pieceKind[q];
  b.board[from] = EMPTY;
  int c = b.board[to];
  b.board[to] = q;
  b.pieceSquare[q] = to;
  key(r, M, kind, from);
  key(r, M, kind, to);
  const bool pawn = kind == me.pawnKind;
  if (pawn) {
    pawnKey(r, M, from);
    pawnKey(r, M, to);
  }
  r.pieceSquareBalance += placement<M>(kind, to) - placement<M>(kind, from);
  if (c != EMPTY) {
    const int ck = b.pieceKind[c];
    const int v = b.pieceValue[c];
    b.pieceSquare[c] = -1;
    r.materialBalance += M == WHITE ? v : -v;
    const bool victimPawn = ck == sideConstants[N].pawnKind;
    if (victimPawn) {
      --r.pawnCount[N];
    } else {
      --r.pieceCount[N];
      r.nonPawnMaterial[N] -= v;
    }
    loseRookRight<N>(r, c);
    key(r, N, ck, to);
    if (victimPawn) pawnKey(r, N, to);
    r.pieceSquareBalance -= placement<N>(ck, to);
    if (pawn) {
      r.pawnFileMask[M] |= 1 << fileOf(to);
      if (!pawnOnFile(M, fileOf(from))) r.pawnFileMask[M] &= ~(1 << fileOf(from));
    }
    if (victimPawn && !pawnOnFile(N, fileOf(to))) r.pawnFileMask[N] &= ~(1 << fileOf(to));
    // Plies spent materially ahead of the root are charged to the side behind.
    if (M == WHITE) {
      if (r.materialBalance / 400 > rootMaterial / 400) {
        r.deficitPly = r.searchPly;
      } else if (r.deficitPly != 0) {
        r.tallyBlack += r.searchPly - r.deficitPly - 1;
        r.deficitPly = 0;
      }
    } else {
      if (r.materialBalance / 400 < rootMaterial / 400) {
        r.deficitPly = r.searchPly;
      } else if (r.deficitPly != 0) {
        r.tallyWhite += r.searchPly - r.deficitPly - 1;
        r.deficitPly = 0;
      }
    }
  }
  switch (moveKind(move)) {
    case MOVE_NORMAL:
      if (r.castling[me.shortCastleIndex] == CASTLE_ALLOWED || r.castling[me.longCastleIndex] == CASTLE_ALLOWED) {
        if (q == me.kingSlot) {
          castleKey(r, M);
          r.castling[me.shortCastleIndex] = CASTLE_LOST;
          r.castling[me.longCastleIndex] = CASTLE_LOST;
          castleKey(r, M);
        } else {
          loseRookRight<M>(r, q);
        }
      }
      break;
    case MOVE_CASTLE_SHORT:
    case MOVE_CASTLE_LONG: {
      const bool isShort = moveKind(move) == MOVE_CASTLE_SHORT;
      const CastlingRook rook = moveCastlingRook(b, M, move, false);
      const int corner = rook.corner, dest = rook.dest;
      castleKey(r, M);
      r.castling[me.shortCastleIndex] = isShort ? CASTLE_DONE : CASTLE_LOST;
      r.castling[me.longCastleIndex] = isShort ? CASTLE_LOST : CASTLE_DONE;
      castleKey(r, M);
      key(r, M, ROOK, corner);
      key(r, M, ROOK, dest);
      r.pieceSquareBalance += placement<M>(ROOK, dest) - placement<M>(ROOK, corner);
      break;
    }
    case MOVE_EN_PASSANT: {
      const int victimSq = to - me.pawnDir;
      c = b.board[victimSq];
      if (c != EMPTY) {
        const int vk = b.pieceKind[c];
        const int v = b.pieceValue[c];
        b.board[victimSq] = EMPTY;
        b.pieceSquare[c] = -1;
        r.materialBalance += M == WHITE ? v : -v;
        --r.pawnCount[N];
        key(r, N, vk, victimSq);
        pawnKey(r, N, victimSq);
        r.pieceSquareBalance -= placement<N>(vk, victimSq);
        r.pawnFileMask[M] |= 1 << fileOf(to);
        if (!pawnOnFile(M, fileOf(from))) r.pawnFileMask[M] &= ~(1 << fileOf(from));
        if (!pawnOnFile(N, fileOf(victimSq))) r.pawnFileMask[N] &= ~(1 << fileOf(victimSq));
      }
      break;
    }
    default: {  // promotions
      static constexpr int valueSlot[4] = {1, 2, 4, 6};
      const int index = int((move >> 12) & 3);
      const int newKind = QUEEN + index;
      const int v = b.pieceValue[valueSlot[index]];
      b.pieceKind[q] = newKind;
      --r.pawnCount[M];
      ++r.pieceCount[M];
      r.nonPawnMaterial[M] += v;
      r.materialBalance += M == WHITE ? v - b.pieceValue[q] : b.pieceValue[q] - v;
      b.pieceValue[q] = v;
      key(r, M, me.pawnKind, to);
      key(r, M, newKind, to);
      pawnKey(r, M, to);
      r.pieceSquareBalance += placement<M>(newKind, to) - placement<M>(me.pawnKind, to);
      if (!pawnOnFile(M, fileOf(to))) r.pawnFileMask[M] &= ~(1 << fileOf(to));
      break;
    }
  }
  return c;
}

// Restores the SearchBoard after playMove<M>(move) captured slot c.
template <int M>
inline void takeBackMove(Move move, int c) {
  const SideConstants& me = sideConstants[M];
  SearchBoard& b = searchBoard;
  const int from = moveFrom(move), to = moveTo(move);
  const int q = b.board[to];
  b.board[from] = q;
  b.pieceSquare[q] = from;
  b.board[to] = EMPTY;
  switch (moveKind(move)) {
    case MOVE_NORMAL:
      if (c != EMPTY) {
        b.board[to] = c;
        b.pieceSquare[c] = to;
      }
      break;
    case MOVE_CASTLE_SHORT:
    case MOVE_CASTLE_LONG:
      moveCastlingRook(b, M, move, true);
      break;
    case MOVE_EN_PASSANT:
      if (c != EMPTY) {
        const int victimSq = to - me.pawnDir;
        b.board[victimSq] = c;
        b.pieceSquare[c] = victimSq;
      }
      break;
    default:
      if (c != EMPTY) {
        b.board[to] = c;
        b.pieceSquare[c] = to;
      }
      b.pieceKind[q] = me.pawnKind;
      b.pieceValue[q] = 400;
      break;
  }
}

// True when `target` is attacked by `attacker` on the SearchBoard.
bool boardSquareAttacked(int target, int attacker);

// True when M's move just played left M's king attacked (castling: the king's
// to-square, the square crossed, then its from-square).
template <int M>
inline bool moveLeftKingAttacked(Move move) {
  constexpr int N = 1 - M;
  const Move kind = moveKind(move);
  if (kind == MOVE_CASTLE_SHORT || kind == MOVE_CASTLE_LONG) {
    const int to = moveTo(move);
    return boardSquareAttacked(to, N) || boardSquareAttacked(kind == MOVE_CASTLE_SHORT ? to - 1 : to + 1, N) ||
           boardSquareAttacked(moveFrom(move), N);
  }
  const int kingSq = searchBoard.pieceSquare[sideConstants[M].kingSlot];
  return kingSq >= 0 && boardSquareAttacked(kingSq, N);
}

// The first slot of M after its king that attacks N's king, or 0.
int checkingSlot(int M);

// Lists the pseudo-legal moves of side S in the generators' order; en passant
// after `entryMove` when it was a double step, castling by the record's states.
// Returns the count; the list ends with 0.
template <int S>
int listSearchMoves(Move* list, Move entryMove, const int32_t* castling);
