// The engine's side of tablebase probing: cache size, material signature,
// piece arrays, probes without tables, and the search's score conversion.
#include <gtest/gtest.h>

#include "egtb/probe.h"
#include "files/setup.h"
#include "game/game.h"
#include "search/search_node.h"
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
  TablebaseScratch scratch{};
  Game& bare = setUp("8/8/8/3k4/8/8/3K4/8 w - - 0 1");
  EXPECT_EQ(countTablebaseMaterial(scratch, bare.gameBoard.pieceSquare, bare.gameBoard.pieceKind), 0);
  Game& game = setUp("8/8/8/3k4/8/2p5/3KPP2/7R w - - 0 1");
  EXPECT_EQ(countTablebaseMaterial(scratch, game.gameBoard.pieceSquare, game.gameBoard.pieceKind), 4);
  const int expected[10] = {2, 0, 0, 1, 0, 1, 0, 0, 0, 0};
  for (int i = 0; i < 10; ++i) EXPECT_EQ(scratch.material[i], expected[i]) << i;
  fillTablebasePieces(scratch, game.gameBoard.pieceSquare, game.gameBoard.pieceKind);
  EXPECT_EQ(scratch.whiteSquares[0], 11);   // king d2
  EXPECT_EQ(scratch.whiteSquares[4], 7);    // rook h1
  EXPECT_EQ(scratch.whiteSquares[13], 12);  // pawns e2, f2 in slot order
  EXPECT_EQ(scratch.whiteSquares[14], 13);
  EXPECT_EQ(scratch.whiteSquares[15], -1);
  EXPECT_EQ(scratch.blackSquares[0], 35);
  EXPECT_EQ(scratch.blackSquares[13], 18);
  EXPECT_EQ(scratch.blackSquares[1], -1);
  // No tables are registered: nothing is known.
  EXPECT_EQ(probeTablebase(scratch, WHITE, -1), TB_NO_VALUE);
  EXPECT_EQ(probeTablebase(scratch, BLACK, -1), TB_NO_VALUE);
}

TEST(Tablebase, SearchScoresOfValues) {
  EXPECT_EQ(tablebaseResult(0, 5, 40), 40);
  EXPECT_EQ(tablebaseResult(32640 + 126, 1, 0), 32699 - 1);  // mate in one for the side to move
  EXPECT_EQ(tablebaseResult(-32640 - 1, 4, 0), 2 * (-32641) + 4 + 32832);
  EXPECT_EQ(tablebaseResult(-32640, 4, 0), -32444);
}

}  // namespace
