#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "files/position_file.h"
#include "files/setup.h"
#include "files_test_game.h"
#include "game/notation.h"

using namespace filestest;

namespace {

Game& freshGame() {
  Game& game = sharedTestGame();
  newGame(game);
  listGameMoves(game);
  return game;
}

// A game that has made e2e4, to see that a load left it alone.
Game& gameAfterE4() {
  Game& game = freshGame();
  EXPECT_EQ(makeGameMove(game, parseCoordinateMove("e2e4", WHITE)), 0);
  return game;
}

void expectIntactAfterE4(const Game& game) {
  EXPECT_EQ(game.plyIndex, 0);
  EXPECT_EQ(game.sideToMove, BLACK);
  EXPECT_EQ(game.gameBoard.board[sq("e4")], 12);
  EXPECT_EQ(game.resultState, 0);
  EXPECT_GT(legalCount(game), 0);
}

// The state a failed set-up leaves: no moves to play, no thinking, no history.
void expectFailedSetup(const Game& game) {
  EXPECT_EQ(game.resultState, 1);
  EXPECT_EQ(game.moveList[0], 0u);
  EXPECT_EQ(game.plyIndex, -1);
  EXPECT_EQ(game.historyTop, -1);
}

}  // namespace

TEST(PositionFile, KingsAndPawnWhiteToMove) {
  Game& game = gameAfterE4();
  ASSERT_EQ(loadPositionFile(game, fixture("kings_pawn.pos").c_str()), 0);
  EXPECT_EQ(game.sideToMove, WHITE);
  EXPECT_EQ(game.gameBoard.pieceSquare[0], sq("e1"));
  EXPECT_EQ(game.gameBoard.pieceSquare[16], sq("e8"));
  EXPECT_EQ(game.gameBoard.pieceSquare[12], sq("e2"));
  EXPECT_EQ(game.gameBoard.pieceKind[12], WHITE_PAWN);
  EXPECT_EQ(game.plyIndex, -1);
  EXPECT_EQ(game.standardStart, 0);
  EXPECT_EQ(game.resultState, 0);
  EXPECT_EQ(makeGameMove(game, parseCoordinateMove("e2e4", WHITE)), 0);
}

TEST(PositionFile, WhiteMenLastGiveBlackToMoveAndCastlingIsInferred) {
  Game& game = freshGame();
  // Capitalised words ("Noirs", "RE8") are read in lower case.
  ASSERT_EQ(loadPositionFile(game, fixture("black_to_move.pos").c_str()), 0);
  EXPECT_EQ(game.sideToMove, BLACK);
  EXPECT_EQ(game.castling[WHITE_SHORT], CASTLE_ALLOWED);
  EXPECT_EQ(game.castling[WHITE_LONG], CASTLE_ALLOWED);
  ASSERT_EQ(makeGameMove(game, parseCoordinateMove("d7d5", BLACK)), 0);
  ASSERT_EQ(makeGameMove(game, parseCoordinateMove("e1g1", WHITE)), 0);
  EXPECT_EQ(game.gameBoard.pieceSquare[3], sq("f1"));
}

TEST(PositionFile, FailuresGiveTheirCodes) {
  struct Case {
    const char* fixture;
    int result;
  };
  const Case cases[] = {
      {"tenth_pawn.pos", -2},     // the ninth White pawn already finds no slot
      {"bad_square.pos", -2},     // "rz9" names no square: a placement failure
      {"no_black_king.pos", -2},  // a king is missing
      {"does_not_exist.pos", -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fixture);
    Game& game = gameAfterE4();
    EXPECT_EQ(loadPositionFile(game, fixture(c.fixture).c_str()), c.result);
    if (c.result == -1) expectIntactAfterE4(game);
    else expectFailedSetup(game);
  }
}

TEST(PositionFile, HostileFilesNeitherCrashNorLeaveStaleMoves) {
  // Empty file: no kings.
  Game& game = gameAfterE4();
  EXPECT_EQ(loadPositionFile(game, writeTemp("empty.pos", "").c_str()), -2);
  expectFailedSetup(game);

  // A 10 MB line: only its first characters count, the next lines are still read.
  std::string longLine = "re1" + std::string(10 * 1024 * 1024, 'x') + "\nn\nre8\n";
  gameAfterE4();
  EXPECT_EQ(loadPositionFile(game, writeTemp("long.pos", "b\n" + longLine).c_str()), 0);
  EXPECT_EQ(game.gameBoard.pieceSquare[0], sq("e1"));
  EXPECT_EQ(game.gameBoard.pieceSquare[16], sq("e8"));
  EXPECT_EQ(game.sideToMove, WHITE);

  // Binary bytes, NUL included, around valid lines: the valid lines still count.
  std::string binary = binaryText("re1\n\0\xff\x80p\x01\n\0\0\nn\nre8\n");
  gameAfterE4();
  EXPECT_EQ(loadPositionFile(game, writeTemp("binary.pos", binary).c_str()), 0);
  EXPECT_EQ(game.gameBoard.pieceSquare[16], sq("e8"));
  EXPECT_GT(legalCount(game), 0);

  // Garbage only.
  std::string noise;
  for (int i = 0; i < 4096; ++i) noise.push_back(char((i * 7919) & 0xff));
  gameAfterE4();
  const int r = loadPositionFile(game, writeTemp("noise.pos", noise).c_str());
  EXPECT_TRUE(r == 0 || r == -2);
  if (r != 0) expectFailedSetup(game);
}

TEST(PositionFile, FinishOfAnIllegalPositionIsNotPassedOnButBlocksPlay) {
  // White to move while Black's king stands in check from the rook.
  Game& game = freshGame();
  const std::string path = writeTemp("check.pos", "b\nre1\nte7\nn\nre8\nb\n");
  EXPECT_EQ(loadPositionFile(game, path.c_str()), 0);
  EXPECT_EQ(game.sideToMove, BLACK);  // White listed last: Black to move, White not in check
  EXPECT_EQ(game.resultState, 0);
  const std::string illegal = writeTemp("check2.pos", "b\nre1\nte7\nn\nre8\n");
  EXPECT_EQ(loadPositionFile(game, illegal.c_str()), 0);
  EXPECT_EQ(game.sideToMove, WHITE);
  EXPECT_EQ(game.resultState, 1);
  EXPECT_EQ(game.moveList[0], 0u);
}

TEST(PositionFile, PawnsOnTheFirstOrLastRankAreRefusedAsIllegal) {
  // White pawns on a8 and d1, Black ones on h1 and a8.
  for (const char* text :
       {"b\nre1\npa8\nn\nre8\n", "b\nre1\npd1\nn\nre8\n", "b\nre1\nn\nre8\nph1\n", "b\nre1\nn\nre8\npa8\n"}) {
    SCOPED_TRACE(text);
    Game& game = gameAfterE4();
    EXPECT_EQ(loadPositionFile(game, writeTemp("back_rank.pos", text).c_str()), 0);
    expectFailedSetup(game);
  }
}
