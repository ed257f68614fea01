#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "files/position_file.h"
#include "files_test_game.h"
#include "game/notation.h"

using namespace filestest;

namespace {

Game& gameAfterD4() {
  Game& game = sharedTestGame();
  newGame(game);
  listGameMoves(game);
  EXPECT_EQ(makeGameMove(game, parseCoordinateMove("d2d4", WHITE)), 0);
  return game;
}

}  // namespace

TEST(GameFile, FixturesLoadWithTheirResults) {
  struct Case {
    const char* fixture;
    int result;
    int plies;  // half-moves in the loaded history
    int side;
    int standardStart;
  };
  const Case cases[] = {
      {"tags_only.pgn", 0, 0, WHITE, 1}, {"three_moves.pgn", 0, 3, BLACK, 1},  // the comment token ends the line
      {"glued.pgn", 0, 0, WHITE, 1},                                           // "1.e2e4" is skipped with its number
      {"algebraic.pgn", 0, 0, WHITE, 1},                                       // "e4" is no coordinate move
      {"dot_end.pgn", 0, 1, BLACK, 1},                                         // "." ends the line
      {"castling.pgn", 0, 10, WHITE, 1},                                       // "0-0" castles; "1-0" is a result
      {"fen_moves.pgn", 0, 2, WHITE, 0}, {"fen_colon.pgn", 0, 1, WHITE, 0},
      {"illegal.pgn", -1, 0, WHITE, 1},  {"mate.pgn", 2, 4, WHITE, 1},  // stops at the mate, the later move is not read
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fixture);
    Game& game = gameAfterD4();
    EXPECT_EQ(loadGameFile(game, fixture(c.fixture).c_str()), c.result);
    EXPECT_EQ(gamePly(game), c.plies);
    EXPECT_EQ(game.sideToMove, c.side);
    EXPECT_EQ(game.standardStart, c.standardStart);
  }
}

TEST(GameFile, CastlingWithDigitsMovesKingAndRook) {
  Game& game = sharedTestGame();
  ASSERT_EQ(loadGameFile(game, fixture("castling.pgn").c_str()), 0);
  EXPECT_EQ(game.gameBoard.pieceSquare[0], sq("g1"));
  EXPECT_EQ(game.gameBoard.pieceSquare[3], sq("f1"));
  EXPECT_EQ(game.gameBoard.pieceSquare[16], sq("g8"));
  EXPECT_EQ(game.gameBoard.pieceSquare[19], sq("f8"));
  // The history can be taken back to the start.
  EXPECT_EQ(goToPly(game, 0), 0);
  EXPECT_EQ(game.gameBoard.pieceSquare[0], sq("e1"));
}

TEST(GameFile, FenLinePositionAndMoves) {
  Game& game = sharedTestGame();
  ASSERT_EQ(loadGameFile(game, fixture("fen_moves.pgn").c_str()), 0);
  EXPECT_EQ(game.gameBoard.pieceSquare[0], sq("e1"));
  EXPECT_EQ(game.gameBoard.pieceSquare[16], sq("d7"));
  EXPECT_EQ(game.gameBoard.board[sq("e4")], 12);
  EXPECT_EQ(game.gameBoard.pieceSquare[1], -1);  // no White queen in that position
}

TEST(GameFile, FailuresLeaveAFailedSetupOrTheGameUntouched) {
  // Missing file: the game is not touched.
  Game& game = gameAfterD4();
  EXPECT_EQ(loadGameFile(game, fixture("does_not_exist.pgn").c_str()), GAME_FILE_FAILED);
  EXPECT_EQ(gamePly(game), 1);
  EXPECT_EQ(game.sideToMove, BLACK);
  EXPECT_GT(legalCount(game), 0);

  // A FEN in quotation marks fails, and so do a FEN with a short rank and one with a pawn on
  // a back rank; nothing stays playable.
  const std::string shortRank = writeTemp("short_rank.pgn", "[FEN 4k3/8/8/7/8/8/8/4K3 w - - 0 1\n");
  const std::string backRank = writeTemp("back_rank.pgn", "[FEN P3k3/8/8/8/8/8/8/4K3 w - - 0 1\n1. a8a7\n");
  const std::string ownRank = writeTemp("own_rank.pgn", "[FEN 4k3/8/8/8/8/8/8/4K2P w - - 0 1\n");
  for (const std::string& path : {fixture("quoted_fen.pgn"), shortRank, backRank, ownRank}) {
    SCOPED_TRACE(path);
    gameAfterD4();
    EXPECT_EQ(loadGameFile(game, path.c_str()), GAME_FILE_FAILED);
    EXPECT_EQ(game.resultState, 1);
    EXPECT_EQ(game.moveList[0], 0u);
    EXPECT_EQ(gamePly(game), 0);
  }
}

TEST(GameFile, HostileFilesAreReadWithoutHarm) {
  Game& game = sharedTestGame();
  // A 10 MB line is read in pieces: the moves at its start are played, the rest is noise.
  const std::string longLine = "1. e2e4 e7e5 " + std::string(10 * 1024 * 1024, 'x') + "\n2. g1f3\n";
  EXPECT_EQ(loadGameFile(game, writeTemp("long.pgn", longLine).c_str()), 0);
  EXPECT_EQ(gamePly(game), 3);

  // Binary bytes, NUL included.
  std::string noise = binaryText("e2e4\0\xff\x80 e7e5\n\x01\x02\n");
  for (int i = 0; i < 4096; ++i) noise.push_back(char((i * 7919) & 0xff));
  const int r = loadGameFile(game, writeTemp("binary.pgn", noise).c_str());
  EXPECT_LE(r, 6);
  EXPECT_GE(gamePly(game), 1);

  // Empty file: a new game.
  EXPECT_EQ(loadGameFile(game, writeTemp("empty.pgn", "").c_str()), 0);
  EXPECT_EQ(gamePly(game), 0);
  EXPECT_EQ(game.standardStart, 1);
}
