// The colour-dependent constants of the board code in one table indexed by side.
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
