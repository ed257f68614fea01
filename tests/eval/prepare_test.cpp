/*
 * Checks the square values and what prepareEvaluation derives from a position: phase, counts,
 * material, pawn file masks, slot values and the square balance. The call also fills globals,
 * namely the root snapshot and the piece-square tables for both colours, so table checks must
 * follow the call for their own position and precede the next one. Expected balances are summed
 * from those freshly filled tables, White's entries added and Black's subtracted.
 */
#include <gtest/gtest.h>

#include "eval/phase.h"
#include "eval/prepare.h"
#include "eval_fixture.h"

namespace {

const char* const START = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";

TEST(PieceSquareValue, CentreRingAndHeavyRankBonus) {
  struct Case {
    int side, kind;
    const char* square;
    int value;
  };
  // The rook rows separate the two parts: b7 scores 75 for White but only 5 for Black, whose heavy
  // rank is the second, so the rank itself brings 70, which is what a7 scores on the edge.
  const Case cases[] = {
      {WHITE, ROOK, "b7", 75},
      {WHITE, ROOK, "a7", 70},
      {WHITE, ROOK, "a1", 0},
      {WHITE, QUEEN, "d8", 17},
      {WHITE, KING, "e4", 7},
      {WHITE, KING, "c3", 5},
      {WHITE, KING, "b2", 2},
      {WHITE, KING, "h1", 0},
      {WHITE, BISHOP, "d5", 30},
      {WHITE, KNIGHT, "b2", 10},
      {WHITE, QUEEN, "e5", 12},
      // Black counts its ranks from the eighth.
      {BLACK, ROOK, "b2", 75},
      {BLACK, ROOK, "b7", 5},
      {BLACK, QUEEN, "d1", 17},
      {BLACK, KNIGHT, "e4", 30},
      {BLACK, QUEEN, "e4", 12},
  };
  for (const Case& c : cases) {
    const int v =
        c.side == WHITE ? whitePieceSquareValue(c.kind, sq(c.square)) : blackPieceSquareValue(c.kind, sq(c.square));
    EXPECT_EQ(v, c.value) << c.side << " " << c.kind << " " << c.square;
  }
}

TEST(PrepareEvaluation, StartPosition) {
  Position pos;
  setupTestPosition(START, pos);
  // Filled with non-zero values so that the zero check further down proves the call clears them.
  pos.lastMove = 0x1234, pos.deficitPly = 3, pos.tallyBlack = 4, pos.tallyWhite = 5;
  EXPECT_EQ(prepareEvaluation(pos), PHASE_OPENING);
  EXPECT_EQ(pos.phase, PHASE_OPENING);
  EXPECT_EQ(pos.materialBalance, 0);
  EXPECT_EQ(rootMaterial, 0);
  for (int side = WHITE; side <= BLACK; ++side) {
    // Seven, because the king is not counted as a piece.
    EXPECT_EQ(pos.pieceCount[side], 7);
    EXPECT_EQ(pos.pawnCount[side], 8);
    EXPECT_EQ(rootPieceCount[side], 7);
    EXPECT_EQ(rootPawnCount[side], 8);
    // Queen 4400, two rooks 4400, two bishops 2880 and two knights 2800 make 14480; the king's
    // 4400 is left out.
    EXPECT_EQ(pos.nonPawnMaterial[side], 14480);
    // One bit per file with the a-file lowest, so pawns on all eight files give 0xFF.
    EXPECT_EQ(pos.pawnFileMask[side], 0xFF);
  }
  EXPECT_EQ(pos.pieceSquareBalance, 0);
  // The OR is zero only if each of the four words is zero.
  EXPECT_EQ(pos.lastMove | pos.deficitPly | pos.tallyBlack | pos.tallyWhite, 0);
  const int values[16] = {4400, 4400, 2200, 2200, 1440, 1440, 1400, 1400, 400, 400, 400, 400, 400, 400, 400, 400};
  for (int i = 0; i < 16; ++i) {
    EXPECT_EQ(pos.pieceValue[i], values[i]) << i;
    EXPECT_EQ(pos.pieceValue[i + 16], values[i]) << i + 16;
  }
  // Opening tables: knights lose in the corners, rook pawns on the fifth and sixth.
  EXPECT_EQ(whitePieceSquare[KNIGHT][sq("a8")], -75);
  EXPECT_EQ(whitePieceSquare[KNIGHT][sq("a1")], -40);
  // Black's table is kept from Black's own view: h1 is its far corner and carries the same -75 as
  // a8 does for White.
  EXPECT_EQ(blackPieceSquare[KNIGHT][sq("h1")], -75);
  EXPECT_EQ(blackPieceSquare[KNIGHT][sq("h8")], -40);
  for (const char* s : {"a5", "h5", "a6", "h6"}) EXPECT_EQ(whitePieceSquare[WHITE_PAWN][sq(s)], 0) << s;
  for (const char* s : {"a4", "h4", "a3", "h3"}) EXPECT_EQ(blackPieceSquare[BLACK_PAWN][sq(s)], 0) << s;
  EXPECT_EQ(whitePieceSquare[WHITE_PAWN][sq("b6")], 32);
  EXPECT_EQ(whitePieceSquare[WHITE_PAWN][sq("e3")], 24);
  EXPECT_EQ(whitePieceSquare[WHITE_PAWN][sq("d3")], 20);
  EXPECT_EQ(blackPieceSquare[BLACK_PAWN][sq("e6")], 24);
  EXPECT_EQ(blackPieceSquare[BLACK_PAWN][sq("e4")], 40);
  EXPECT_EQ(blackPieceSquare[BLACK_PAWN][sq("e3")], 56);
  EXPECT_EQ(blackPieceSquare[BLACK_PAWN][sq("g2")], 120);
}

TEST(PrepareEvaluation, SetUpPositionWithPromotedKnight) {
  // Three White knights: the third sits in a pawn slot and counts as a piece.
  Position pos;
  setupTestPosition("4k3/p7/8/8/8/8/1P6/NNN1K3 w - - 0 1", pos);
  pos.phase = PHASE_MIDDLEGAME;
  prepareEvaluation(pos);
  EXPECT_EQ(pos.pieceCount[WHITE], 3);
  EXPECT_EQ(pos.pawnCount[WHITE], 1);
  EXPECT_EQ(pos.pieceCount[BLACK], 0);
  EXPECT_EQ(pos.pawnCount[BLACK], 1);
  // The single pawns cancel, which leaves the three knights.
  EXPECT_EQ(pos.materialBalance, 3 * 1400);
  EXPECT_EQ(rootMaterial, 3 * 1400);
  EXPECT_EQ(pos.nonPawnMaterial[WHITE], 3 * 1400);
  EXPECT_EQ(pos.pawnFileMask[WHITE], 0x02);
  EXPECT_EQ(pos.pawnFileMask[BLACK], 0x01);
  // The board holds slot numbers, not kinds, so this finds the slot the third knight was given;
  // White's pawn slots are 8 to 15.
  const int promoted = pos.board[sq("c1")];
  EXPECT_GE(promoted, 8);
  EXPECT_LT(promoted, 16);
  // The value follows the man's kind: a pawn in this slot would be worth 400.
  EXPECT_EQ(pos.pieceValue[promoted], 1400);
  EXPECT_EQ(pos.phase, PHASE_ENDGAME);
  // Ending king tables: pawns on a and b leave files d..h for the kings at -40.
  int expected = 0;
  expected +=
      whitePieceSquare[KNIGHT][sq("a1")] + whitePieceSquare[KNIGHT][sq("b1")] + whitePieceSquare[KNIGHT][sq("c1")];
  expected += whitePieceSquare[KING][sq("e1")] + whitePieceSquare[WHITE_PAWN][sq("b2")];
  expected -= blackPieceSquare[KING][sq("e8")] + blackPieceSquare[BLACK_PAWN][sq("a7")];
  EXPECT_EQ(pos.pieceSquareBalance, expected);
  EXPECT_EQ(whitePieceSquare[KING][sq("e1")], -40);
  EXPECT_EQ(whitePieceSquare[KING][sq("c4")], 5);
  EXPECT_EQ(whitePieceSquare[KNIGHT][sq("a1")], 0);  // no corner penalty in endings
}

TEST(PrepareEvaluation, EndingKingTablesFollowThePawnFiles) {
  Position pos;
  // Phase 3 with pawns on d and e only.
  setupTestPosition("4k3/3p4/8/8/8/8/4P3/R3K3 w - - 0 1", pos);
  // Set to something other than the expected phase, so the result cannot simply be the value left
  // in the position.
  pos.phase = PHASE_MIDDLEGAME;
  EXPECT_EQ(prepareEvaluation(pos), PHASE_ENDGAME);
  for (int s = 0; s < 64; ++s) {
    // The pawns stand on files 3 and 4, one of each colour; one file more on either side gives 2
    // to 5, and both kings' tables hold -40 outside that range.
    const bool far = fileOf(s) < 2 || fileOf(s) > 5;
    EXPECT_EQ(whitePieceSquare[KING][s], far ? -40 : whitePieceSquareValue(KING, s)) << s;
    EXPECT_EQ(blackPieceSquare[KING][s], far ? -40 : blackPieceSquareValue(KING, s)) << s;
  }
  // Phase 3 without any pawn: every king square.
  setupTestPosition("r3k2r/8/8/8/8/8/8/RR2K1NB w - - 0 1", pos);
  pos.phase = PHASE_MIDDLEGAME;
  EXPECT_EQ(prepareEvaluation(pos), PHASE_ENDGAME);
  // The tables are global and were refilled by the call just above, so nothing of the d and e
  // pawns' pattern may remain.
  for (int s = 0; s < 64; ++s) {
    EXPECT_EQ(whitePieceSquare[KING][s], -40) << s;
    EXPECT_EQ(blackPieceSquare[KING][s], -40) << s;
  }
  // A pawn ending with pawns on b and g: every file is within one of them.
  setupTestPosition("4k3/6p1/8/8/8/8/1P6/4K3 w - - 0 1", pos);
  pos.phase = PHASE_MIDDLEGAME;
  EXPECT_EQ(prepareEvaluation(pos), PHASE_PAWN_ENDING);
  for (int s = 0; s < 64; ++s) EXPECT_EQ(whitePieceSquare[KING][s], whitePieceSquareValue(KING, s)) << s;
}

TEST(PrepareEvaluation, MiddlegameKnightOnCornersInTheBalance) {
  // Knights on a8 and a1 in a late middlegame: -75 and -40.
  Position pos;
  setupTestPosition("N2qk2r/pppb1ppp/8/8/8/8/PPP2PPP/N2QK2R w - - 0 1", pos);
  pos.phase = PHASE_MIDDLEGAME;
  EXPECT_EQ(prepareEvaluation(pos), PHASE_LATE_MIDDLEGAME);
  int withoutKnights = 0;
  for (int i = 0; i < 32; ++i) {
    const int s = pos.pieceSquare[i];
    // Skips absent men and slots 6 and 7, White's knights. The mask drops only the lowest bit, so
    // Black's slots 22 and 23 give 22, not 6, and stay in the sum.
    if (s < 0 || (i & 0x1E) == 6) continue;
    withoutKnights += i < 16 ? whitePieceSquare[pos.pieceKind[i]][s] : -blackPieceSquare[pos.pieceKind[i]][s];
  }
  // Taking every other man out of the balance leaves what the two knights added, -115, which shows
  // that the corner values reach the balance as well as the table.
  EXPECT_EQ(pos.pieceSquareBalance - withoutKnights, -75 - 40);
}

}  // namespace
