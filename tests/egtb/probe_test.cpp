// The engine's side of tablebase probing: cache size, material signature,
// piece arrays, probes without tables, and the search's score conversion.
#include <gtest/gtest.h>

#include "egtb/probe.h"
#include "files/setup.h"
#include "game/game.h"
#include "search/alphabeta.h"
#include "support/test_game.h"

namespace {

Game& setUp(const char* fen) { return testGameAt(fen); }

TEST(Tablebase, CacheSizeIsClamped) {
  EXPECT_EQ(tablebaseCacheSize(0), 1048576);
  EXPECT_EQ(tablebaseCacheSize(1048576), 1048576);
  EXPECT_EQ(tablebaseCacheSize(100L << 20), 64L << 20);
  EXPECT_EQ(tablebaseCacheSize(3L << 20), 3L << 20);
}

TEST(Tablebase, MaterialAndPieceArrays) {
  Game& bare = setUp("8/8/8/3k4/8/8/3K4/8 w - - 0 1");
  EXPECT_EQ(countTablebaseMaterial(bare.gameBoard.pieceSquare, bare.gameBoard.pieceKind), 0);
  Game& game = setUp("8/8/8/3k4/8/2p5/3KPP2/7R w - - 0 1");
  EXPECT_EQ(countTablebaseMaterial(game.gameBoard.pieceSquare, game.gameBoard.pieceKind), 4);
  const int expected[10] = {2, 0, 0, 1, 0, 1, 0, 0, 0, 0};
  for (int i = 0; i < 10; ++i) EXPECT_EQ(tbMaterial[i], expected[i]) << i;
  fillTablebasePieces(game.gameBoard.pieceSquare, game.gameBoard.pieceKind);
  EXPECT_EQ(tbWhiteSquares[0], 11);   // king d2
  EXPECT_EQ(tbWhiteSquares[4], 7);    // rook h1
  EXPECT_EQ(tbWhiteSquares[13], 12);  // pawns e2, f2 in slot order
  EXPECT_EQ(tbWhiteSquares[14], 13);
  EXPECT_EQ(tbWhiteSquares[15], -1);
  EXPECT_EQ(tbBlackSquares[0], 35);
  EXPECT_EQ(tbBlackSquares[13], 18);
  EXPECT_EQ(tbBlackSquares[1], -1);
  // No tables are registered: nothing is known.
  EXPECT_EQ(probeTablebase(WHITE, -1), TB_NO_VALUE);
  EXPECT_EQ(probeTablebase(BLACK, -1), TB_NO_VALUE);
}

TEST(Tablebase, SearchScoresOfValues) {
  EXPECT_EQ(tablebaseResult(0, 5, 40), 40);
  EXPECT_EQ(tablebaseResult(32640 + 126, 1, 0), 32699 - 1);  // mate in one for the side to move
  EXPECT_EQ(tablebaseResult(-32640 - 1, 4, 0), 2 * (-32641) + 4 + 32832);
  EXPECT_EQ(tablebaseResult(-32640, 4, 0), -32444);
}

}  // namespace
