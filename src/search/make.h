// Playing and taking back moves on a search thread's board with the node's record kept
// up to date incrementally, and the attack, legality and check tests.
#pragma once
#include <cstdlib>

#include "board/castling.h"
#include "board/hashkeys.h"
#include "board/movegen.h"
#include "board/node.h"
#include "board/tables.h"
#include "eval/nnue.h"
#include "eval/prepare.h"

namespace searchmake {

// Where the piece primitives note the network features a move changes: nowhere (perft, the
// game layer and every caller that keeps no accumulators), or the delta of the node's ply.
struct NoFeatureNotes {
  void added(int, int, int) {}
  void removed(int, int, int) {}
};
struct FeatureNotes {
  nnue::FeatureDelta* delta;
  void added(int colour, int kind, int sq) { nnue::noteAdded(*delta, colour, kind, sq); }
  void removed(int colour, int kind, int sq) { nnue::noteRemoved(*delta, colour, kind, sq); }
};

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

// Piece-square value of a man of Side, signed for White's balance.
template <int Side>
inline int placement(int kind, int sq) {
  return Side == WHITE ? whitePieceSquare[kind][sq] : -blackPieceSquare[kind][sq];
}

// A material value of Side, signed for White's balance.
template <int Side>
constexpr int forWhite(int value) {
  return Side == WHITE ? value : -value;
}

// True when a pawn of `side` stands on ranks 2..7 of `file`.
inline bool pawnOnFile(const SearchBoard& b, int side, int file) {
  const int kind = sideConstants[side].pawnKind;
  for (int sq = 8 + file; sq < 56; sq += 8) {
    const int e = b.board[sq];
    if (e != EMPTY && b.pieceKind[e] == kind) return true;
  }
  return false;
}

// The three ways a man changes place. Each keeps the board, the keys, the pawn
// keys, the piece-square balance, the material words and the pawn file masks, and notes
// the network features it changes.

// Takes the man in `slot` of Side off `sq`.
template <int Side, class Notes>
inline void lift(SearchBoard& b, NodeRecord& r, int slot, int sq, Notes notes) {
  const int kind = b.pieceKind[slot], value = b.pieceValue[slot];
  notes.removed(Side, kind, sq);
  b.board[sq] = EMPTY;
  b.pieceSquare[slot] = -1;
  key(r, Side, kind, sq);
  r.pieceSquareBalance -= placement<Side>(kind, sq);
  r.materialBalance -= forWhite<Side>(value);
  if (kind == sideConstants[Side].pawnKind) {
    pawnKey(r, Side, sq);
    --r.pawnCount[Side];
    if (!pawnOnFile(b, Side, fileOf(sq))) r.pawnFileMask[Side] &= ~(1 << fileOf(sq));
  } else {
    --r.pieceCount[Side];
    r.nonPawnMaterial[Side] -= value;
  }
}

// Puts the man in `slot` of Side on the empty `sq` as `kind` worth `value`.
template <int Side, class Notes>
inline void drop(SearchBoard& b, NodeRecord& r, int slot, int kind, int value, int sq, Notes notes) {
  notes.added(Side, kind, sq);
  b.board[sq] = slot;
  b.pieceSquare[slot] = sq;
  b.pieceKind[slot] = kind;
  b.pieceValue[slot] = value;
  key(r, Side, kind, sq);
  r.pieceSquareBalance += placement<Side>(kind, sq);
  r.materialBalance += forWhite<Side>(value);
  if (kind == sideConstants[Side].pawnKind) {
    pawnKey(r, Side, sq);
    ++r.pawnCount[Side];
    r.pawnFileMask[Side] |= 1 << fileOf(sq);
  } else {
    ++r.pieceCount[Side];
    r.nonPawnMaterial[Side] += value;
  }
}

// Moves the man in `slot` of Side from `from` to the empty `to`.
template <int Side, class Notes>
inline void shift(SearchBoard& b, NodeRecord& r, int slot, int from, int to, Notes notes) {
  const int kind = b.pieceKind[slot];
  notes.removed(Side, kind, from);
  notes.added(Side, kind, to);
  b.board[from] = EMPTY;
  b.board[to] = slot;
  b.pieceSquare[slot] = to;
  key(r, Side, kind, from);
  key(r, Side, kind, to);
  r.pieceSquareBalance += placement<Side>(kind, to) - placement<Side>(kind, from);
  if (kind == sideConstants[Side].pawnKind) {
    pawnKey(r, Side, from);
    pawnKey(r, Side, to);
    if (fileOf(from) != fileOf(to)) {
      r.pawnFileMask[Side] |= 1 << fileOf(to);
      if (!pawnOnFile(b, Side, fileOf(from))) r.pawnFileMask[Side] &= ~(1 << fileOf(from));
    }
  }
}

// Sets castling state `index` of Side, with the keys of the states before and after.
template <int Side>
inline void setCastling(NodeRecord& r, int index, int32_t state) {
  castleKey(r, Side);
  r.castling[index] = state;
  castleKey(r, Side);
}

// A rook of Side in `slot` moved or was taken: its wing's right is lost.
template <int Side>
inline void loseRookRight(NodeRecord& r, int slot) {
  const SideConstants& c = sideConstants[Side];
  if (slot == c.shortRookSlot && r.castling[c.shortCastleIndex] == CASTLE_ALLOWED)
    setCastling<Side>(r, c.shortCastleIndex, CASTLE_LOST);
  else if (slot == c.longRookSlot && r.castling[c.longCastleIndex] == CASTLE_ALLOWED)
    setCastling<Side>(r, c.longCastleIndex, CASTLE_LOST);
}

// Side moved the man in `slot` by an ordinary move: a king move loses both rights.
template <int Side>
inline void loseMoverRights(NodeRecord& r, int slot) {
  const SideConstants& me = sideConstants[Side];
  if (r.castling[me.shortCastleIndex] != CASTLE_ALLOWED && r.castling[me.longCastleIndex] != CASTLE_ALLOWED) return;
  if (slot != me.kingSlot) {
    loseRookRight<Side>(r, slot);
    return;
  }
  castleKey(r, Side);
  r.castling[me.shortCastleIndex] = CASTLE_LOST;
  r.castling[me.longCastleIndex] = CASTLE_LOST;
  castleKey(r, Side);
}

// Side castled (the king has moved already): the castled wing is done, the other lost, the rook moves.
template <int Side, class Notes>
inline void castle(SearchBoard& b, NodeRecord& r, Move move, Notes notes) {
  const SideConstants& me = sideConstants[Side];
  const bool isShort = moveKind(move) == MOVE_CASTLE_SHORT;
  castleKey(r, Side);
  r.castling[me.shortCastleIndex] = isShort ? CASTLE_DONE : CASTLE_LOST;
  r.castling[me.longCastleIndex] = isShort ? CASTLE_LOST : CASTLE_DONE;
  castleKey(r, Side);
  const CastlingRook rook = castlingRook(Side, move);
  shift<Side>(b, r, rook.slot, rook.corner, rook.dest, notes);
}

// A Chess960 castling whose king goes to its own rook's square: the king shifts, the rook
// leaves that square, and the two board entries the shifts overwrote are written again.
template <int Side, class Notes>
inline void castleOntoRook(SearchBoard& b, NodeRecord& r, Move move, Notes notes) {
  const int king = sideConstants[Side].kingSlot, to = moveTo(move);
  shift<Side>(b, r, king, moveFrom(move), to, notes);
  castle<Side>(b, r, move, notes);
  const CastlingRook rook = castlingRook(Side, move);
  b.board[to] = king;
  b.board[rook.dest] = rook.slot;
}

// The pawn of Side in `slot` on `sq` becomes the promotion's piece, valued like
// the start layout's queen, rook, bishop or knight.
template <int Side, class Notes>
inline void promote(SearchBoard& b, NodeRecord& r, int slot, int sq, Move move, Notes notes) {
  static constexpr int valueSlot[4] = {1, 2, 4, 6};
  const int index = promotionKind(move) - QUEEN;
  const int value = b.pieceValue[valueSlot[index]];
  lift<Side>(b, r, slot, sq, notes);
  drop<Side>(b, r, slot, QUEEN + index, value, sq, notes);
}

// After a capture by Side: plies spent materially ahead of the root are charged
// to the side behind once the lead is gone.
template <int Side>
inline void chargeDeficit(NodeRecord& r) {
  const int now = r.materialBalance / PAWN_VALUE, root = rootMaterial / PAWN_VALUE;
  if (Side == WHITE ? now > root : now < root) {
    r.deficitPly = r.searchPly;
  } else if (r.deficitPly != 0) {
    (Side == WHITE ? r.tallyBlack : r.tallyWhite) += r.searchPly - r.deficitPly - 1;
    r.deficitPly = 0;
  }
}

// Board only: `slot` stands on `sq` again.
inline void putBack(SearchBoard& b, int slot, int sq) {
  b.board[sq] = slot;
  b.pieceSquare[slot] = sq;
}

}  // namespace searchmake

// Plays `move` of Side on the board and the record; returns the captured slot (EMPTY = none).
// The search passes FeatureNotes for the ply the move leads to.
template <int Side, class Notes = searchmake::NoFeatureNotes>
inline int playMove(SearchBoard& b, Move move, NodeRecord& r, Notes notes = {}) {
  using namespace searchmake;
  constexpr int Other = 1 - Side;
  const int from = moveFrom(move), to = moveTo(move);
  const int mover = b.board[from];
  int captured = b.board[to];
  if (captured != EMPTY) {
    if (isCastlingMove(move)) [[unlikely]] {
      castleOntoRook<Side>(b, r, move, notes);
      return EMPTY;
    }
    lift<Other>(b, r, captured, to, notes);
    loseRookRight<Other>(r, captured);
    chargeDeficit<Side>(r);
  }
  shift<Side>(b, r, mover, from, to, notes);
  switch (moveKind(move)) {
    case MOVE_NORMAL: loseMoverRights<Side>(r, mover); break;
    case MOVE_CASTLE_SHORT:
    case MOVE_CASTLE_LONG: castle<Side>(b, r, move, notes); break;
    case MOVE_EN_PASSANT: {
      const int victimSq = to - sideConstants[Side].pawnDir;
      captured = b.board[victimSq];
      if (captured != EMPTY) lift<Other>(b, r, captured, victimSq, notes);
      break;
    }
    default: promote<Side>(b, r, mover, to, move, notes); break;
  }
  return captured;
}

// Restores the board after playMove<Side>(b, move) captured `captured`: the
// steps of the play undone in reverse, on the board only.
template <int Side>
inline void takeBackMove(SearchBoard& b, Move move, int captured) {
  using namespace searchmake;
  const SideConstants& me = sideConstants[Side];
  const int from = moveFrom(move), to = moveTo(move);
  const int mover = b.board[to];
  switch (moveKind(move)) {
    case MOVE_NORMAL: break;
    case MOVE_CASTLE_SHORT:
    case MOVE_CASTLE_LONG: unplaceCastlingMen(b, Side, move); return;  // king and rook may trade squares
    case MOVE_EN_PASSANT:
      if (captured != EMPTY) putBack(b, captured, to - me.pawnDir);
      captured = EMPTY;  // the victim is back; the to-square stays empty
      break;
    default:
      b.pieceKind[mover] = me.pawnKind;
      b.pieceValue[mover] = PAWN_VALUE;
      break;
  }
  b.board[to] = EMPTY;
  putBack(b, mover, from);
  if (captured != EMPTY) putBack(b, captured, to);
}

// The incremental words recomputed from the board alone.
struct BoardTally {
  int pieceCount[2];
  int pawnCount[2];
  int materialBalance;
  int nonPawnMaterial[2];
  int pieceSquareBalance;
  int pawnFileMask[2];
};
BoardTally tallySearchBoard(const SearchBoard& b);

// Null when the board is consistent and `record` agrees with a fresh
// computation on it (squares and slots, kinds and values, counts, material,
// keys, piece-square balance, pawn files), else what differs first.
const char* searchBoardInconsistency(const SearchBoard& b, const NodeRecord& record);
inline bool searchBoardConsistent(const SearchBoard& b, const NodeRecord& record) {
  return searchBoardInconsistency(b, record) == nullptr;
}

// The debug build checks the board at every node entry and after every take-back.
#ifdef QUILLON_CHECK_BOARD
constexpr bool CHECK_SEARCH_BOARD = true;
#else
constexpr bool CHECK_SEARCH_BOARD = false;
#endif
// Aborts with a message naming `where` when the board and `record` disagree.
void requireSearchBoardConsistent(const SearchBoard& b, const NodeRecord& record, const char* where);

// True when `target` is attacked by `attacker` on the board.
bool boardSquareAttacked(const SearchBoard& b, int target, int attacker);

// True when Side's move just played left Side's king attacked (castling: the
// king's to-square, the square crossed, then its from-square).
template <int Side>
inline bool moveLeftKingAttacked(const SearchBoard& b, Move move) {
  constexpr int Other = 1 - Side;
  const Move kind = moveKind(move);
  if (kind == MOVE_CASTLE_SHORT || kind == MOVE_CASTLE_LONG) {
    const int to = moveTo(move);
    if (!classicCastling(Side)) return boardSquareAttacked(b, to, Other) || castlingWayAttacked(b, Side, move);
    return boardSquareAttacked(b, to, Other) ||
           boardSquareAttacked(b, kind == MOVE_CASTLE_SHORT ? to - 1 : to + 1, Other) ||
           boardSquareAttacked(b, moveFrom(move), Other);
  }
  const int kingSq = b.pieceSquare[sideConstants[Side].kingSlot];
  return kingSq >= 0 && boardSquareAttacked(b, kingSq, Other);
}

// The first slot of `mover` after its king that attacks the other king, or 0.
int checkingSlot(const SearchBoard& b, int mover);

// Lists the pseudo-legal moves of Side in the generators' order; en passant
// after `entryMove` when it was a double step, castling by the record's states.
// Returns the count; the list ends with 0.
template <int Side>
int listSearchMoves(const SearchBoard& b, Move* list, Move entryMove, const int32_t* castling);
