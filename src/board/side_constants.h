// The colour-dependent constants of the board code in one table indexed by side, and the
// castling rook's move that every board record shares.
#pragma once

#include "board/position.h"

// The square seen from Side: itself for White, rank-mirrored for Black.
template <int Side>
constexpr int relativeSquare(int square) {
  return Side == WHITE ? square : square ^ 56;
}
// The rank of a square counted from side's own back rank.
constexpr int relativeRank(int side, int square) { return side == WHITE ? rankOf(square) : 7 - rankOf(square); }

// Per-colour constants of the generators, indexed by side.
struct SideConstants {
  int kingSlot;
  int firstSlot;  // first slot of the side (0 or 16)
  int pawnKind;
  int pawnDir;  // +8 for White, -8 for Black
  int shortRookSlot, longRookSlot;
  int shortCastleIndex, longCastleIndex;  // into Position::castling
  int homeRank;                           // 0 or 7
  int pawnStartRank;                      // rank a double step starts from
  Move shortCastle, longCastle;
  int colourBits;   // colour bits of the side's board entries
  int seventhRank;  // rank a pawn promotes from (6 or 1)
};
// clang-format off
inline constexpr SideConstants sideConstants[2] = {
    {0, 0, WHITE_PAWN, 8, 3, 2, WHITE_SHORT, WHITE_LONG, 0, 1,
     WHITE_CASTLE_SHORT_MOVE, WHITE_CASTLE_LONG_MOVE, 0x00, 6},
    {16, 16, BLACK_PAWN, -8, 19, 18, BLACK_SHORT, BLACK_LONG, 7, 6,
     BLACK_CASTLE_SHORT_MOVE, BLACK_CASTLE_LONG_MOVE, 0x10, 1},
};
// clang-format on

// The rook's part of a castling move of `side`: its slot, its corner and the square beside the king.
struct CastlingRook {
  int slot, corner, dest;
};
constexpr CastlingRook castlingRook(int side, Move move) {
  const SideConstants& c = sideConstants[side];
  const bool isShort = (move & 0x7000) == MOVE_CASTLE_SHORT;
  return {isShort ? c.shortRookSlot : c.longRookSlot, c.homeRank * 8 + (isShort ? 7 : 0),
          c.homeRank * 8 + (isShort ? 5 : 3)};
}
// Moves the castling rook on any record with the piece arrays: beside the king, or back to its corner.
template <class Pieces>
inline CastlingRook moveCastlingRook(Pieces& p, int side, Move move, bool back) {
  const CastlingRook r = castlingRook(side, move);
  const int from = back ? r.dest : r.corner, to = back ? r.corner : r.dest;
  p.board[from] = EMPTY;
  p.board[to] = r.slot;
  p.pieceSquare[r.slot] = to;
  return r;
}
