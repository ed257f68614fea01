/*
 * Recomputes from the board what playMove keeps step by step, and answers attack and move-list
 * questions for the search. The consistency check first makes sure that slots and squares agree,
 * then compares the record's counts and balances with a fresh tally, and last its keys with
 * freshly computed ones. Nothing here changes the board or the record.
 */
#include "search/make.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "board/move_walk.h"

BoardTally tallySearchBoard(const SearchBoard& b) {
  BoardTally t{};
  for (int slot = 0; slot < SLOT_COUNT; ++slot) {
    const int sq = b.pieceSquare[slot];
    if (sq < 0) continue;
    const int side = slot < 16 ? WHITE : BLACK;
    const int kind = b.pieceKind[slot], value = b.pieceValue[slot];
    t.pieceSquareBalance += side == WHITE ? whitePieceSquare[kind][sq] : -blackPieceSquare[kind][sq];
    // The king adds its piece-square value above but stays out of material and piece counts.
    if (slot == sideConstants[side].kingSlot) continue;
    t.materialBalance += side == WHITE ? value : -value;
    if (kind == sideConstants[side].pawnKind) {
      ++t.pawnCount[side];
      // One bit per file: a pawn on file 4 sets 16, and a doubled pawn there changes nothing more.
      t.pawnFileMask[side] |= 1 << fileOf(sq);
    } else if (kind >= QUEEN && kind <= KNIGHT) {
      ++t.pieceCount[side];
      t.nonPawnMaterial[side] += value;
    }
  }
  return t;
}

// Order matters: squares and kinds are range-checked before the tally uses them as table indices.
const char* searchBoardInconsistency(const SearchBoard& b, const NodeRecord& r) {
  int kindValue[BLACK_PAWN + 1];
  for (int& v : kindValue) v = -1;
  for (int slot = 0; slot < SLOT_COUNT; ++slot) {
    const int sq = b.pieceSquare[slot];
    if (sq < -1 || sq > 63) return "slot square out of range";
    if (sq < 0) continue;
    if (b.board[sq] != slot) return "slot and square disagree";
    const int side = slot < 16 ? WHITE : BLACK, kind = b.pieceKind[slot];
    if (kind < KING || kind > BLACK_PAWN) return "kind out of range";
    if ((kind == KING) != (slot == sideConstants[side].kingSlot)) return "king in the wrong slot";
    if (kind > KNIGHT && kind != sideConstants[side].pawnKind) return "pawn of the wrong colour";
    // The first man of a kind sets the value that later ones, promoted men included, must match.
    if (kindValue[kind] < 0) kindValue[kind] = b.pieceValue[slot];
    if (b.pieceValue[slot] != kindValue[kind]) return "two values for one kind";
  }
  if (b.pieceKind[EMPTY] != NO_KIND || b.pieceValue[EMPTY] != 0) return "empty entry changed";
  // The reverse direction finds a square still naming a man who has moved on or been captured.
  for (int sq = 0; sq < 64; ++sq) {
    const int e = b.board[sq];
    if (e != EMPTY && (e < 0 || e >= SLOT_COUNT || b.pieceSquare[e] != sq)) return "square and slot disagree";
  }
  const BoardTally t = tallySearchBoard(b);
  for (int side = WHITE; side <= BLACK; ++side) {
    if (r.pieceCount[side] != t.pieceCount[side] || r.pawnCount[side] != t.pawnCount[side]) return "counts";
    if (r.nonPawnMaterial[side] != t.nonPawnMaterial[side]) return "non-pawn material";
    if (r.pawnFileMask[side] != t.pawnFileMask[side]) return "pawn file mask";
  }
  if (r.materialBalance != t.materialBalance) return "material balance";
  if (r.pieceSquareBalance != t.pieceSquareBalance) return "piece-square balance";
  Position fresh{};
  memcpy(fresh.pieceSquare, b.pieceSquare, sizeof b.pieceSquare);
  memcpy(fresh.board, b.board, sizeof b.board);
  memcpy(fresh.pieceKind, b.pieceKind, sizeof b.pieceKind);
  memcpy(fresh.pieceValue, b.pieceValue, sizeof b.pieceValue);
  // The men alone don't show castling states, so these come from the record; its main key covers
  // them.
  memcpy(fresh.castling, r.castling, sizeof r.castling);
  computeHashKeys(fresh);
  if (fresh.hashIndex != r.hashIndex || fresh.hashLock[0] != r.hashLock[0] || fresh.hashLock[1] != r.hashLock[1])
    return "hash key";
  if (fresh.pawnHashIndex != r.pawnHashIndex || fresh.pawnHashLock[0] != r.pawnHashLock[0] ||
      fresh.pawnHashLock[1] != r.pawnHashLock[1])
    return "pawn hash key";
  return nullptr;
}

void requireSearchBoardConsistent(const SearchBoard& b, const NodeRecord& record, const char* where) {
  const char* what = searchBoardInconsistency(b, record);
  if (!what) return;
  fprintf(stderr, "search board inconsistent at %s: %s\n", where, what);
  abort();
}

bool boardSquareAttacked(const SearchBoard& b, int target, int attacker) {
  return attackingSlot(b, target, attacker, sideConstants[attacker].firstSlot) >= 0;
}

// With no king on the board the answer is 0, as for no check.
int checkingSlot(const SearchBoard& b, int mover) {
  const int king = b.pieceSquare[sideConstants[1 - mover].kingSlot];
  if (king < 0) return 0;
  // Starting one past the king keeps White's slot 0 out of the results, so 0 can mean none.
  const int slot = attackingSlot(b, king, mover, sideConstants[mover].firstSlot + 1);
  return slot < 0 ? 0 : slot;
}

template <int Side>
int listSearchMoves(const SearchBoard& b, Move* list, Move entryMove, const int32_t* castling) {
  const int n = listPseudoMoves<Side>(b, castling, list, entryMove);
  // The terminator is written after the last move, so the list needs room for n + 1 entries.
  list[n] = 0;
  return n;
}

// The template's body is visible only here, so both sides are instantiated for callers in other
// files.
template int listSearchMoves<WHITE>(const SearchBoard&, Move*, Move, const int32_t*);
template int listSearchMoves<BLACK>(const SearchBoard&, Move*, Move, const int32_t*);
