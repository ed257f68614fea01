#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "game/game.h"
#include "game/notation.h"
#include "protocol/edit_mode.h"
#include "support/test_game.h"

namespace {

void edit(Game& game, int side, const char* lines) {
  FILE* in = fmemopen(const_cast<char*>(lines), strlen(lines), "r");
  ASSERT_NE(in, nullptr);
  editMode(game, side, in);
  fclose(in);
}

}  // namespace

TEST(EditMode, ExampleGivesKingsPawnAndCastledMarks) {
  Game& game = sharedTestGame();
  newGame(game);
  listGameMoves(game);
  edit(game, BLACK, "#\nke1\nC\nKE8\nPE7\n.\nKD1\n");
  // Lines after "." are not read by the edit mode.
  EXPECT_EQ(game.gameBoard.pieceSquare[0], sq("e1"));
  EXPECT_EQ(game.gameBoard.pieceSquare[16], sq("e8"));
  EXPECT_EQ(game.gameBoard.pieceKind[game.gameBoard.board[sq("e7")]], BLACK_PAWN);
  EXPECT_EQ(game.gameBoard.board[sq("d1")], EMPTY);
  EXPECT_EQ(game.sideToMove, BLACK);
  EXPECT_EQ(game.castling[WHITE_SHORT], CASTLE_DONE);
  EXPECT_EQ(game.castling[BLACK_SHORT], CASTLE_DONE);
  EXPECT_EQ(game.castling[WHITE_LONG], CASTLE_LOST);
  EXPECT_EQ(game.castling[BLACK_LONG], CASTLE_LOST);
  EXPECT_EQ(game.standardStart, 0);
  EXPECT_EQ(game.resultState, 0);
  EXPECT_EQ(makeGameMove(game, parseCoordinateMove("e8d8", BLACK)), 0);
}

TEST(EditMode, PlacementsFollowTheSlotRules) {
  Game& game = sharedTestGame();
  newGame(game);
  listGameMoves(game);
  // On the start position every White slot is taken: extra men are refused.
  edit(game, WHITE, "XD8\nQD4\nQE4\nRD3\nRE3\n.\n");
  const GameBoard& b = game.gameBoard;
  EXPECT_EQ(b.board[sq("d8")], EMPTY);
  EXPECT_EQ(b.board[sq("d4")], EMPTY);
  EXPECT_EQ(b.board[sq("e3")], EMPTY);
  // On a bare board extra queens take the highest free pawn slots; rooks by their file.
  edit(game, WHITE, "#\nKE1\nQD1\nQD4\nQE4\nRH1\nRA1\nC\nKE8\n.\n");
  EXPECT_EQ(b.board[sq("d1")], 1);
  EXPECT_EQ(b.board[sq("d4")], 15);
  EXPECT_EQ(b.board[sq("e4")], 14);
  EXPECT_EQ(b.board[sq("h1")], 3);
  EXPECT_EQ(b.board[sq("a1")], 2);
  EXPECT_EQ(game.castling[WHITE_SHORT], CASTLE_ALLOWED);
  EXPECT_EQ(game.castling[WHITE_LONG], CASTLE_ALLOWED);
  EXPECT_EQ(game.castling[BLACK_SHORT], CASTLE_DONE);
}

TEST(EditMode, LeftWithoutAKingNeverReachesTheGenerators) {
  Game& game = sharedTestGame();
  newGame(game);
  listGameMoves(game);
  edit(game, WHITE, "XE1\n");  // end of input leaves as "." does
  EXPECT_EQ(game.resultState, 1);
  EXPECT_EQ(game.moveList[0], 0u);
  EXPECT_EQ(makeGameMove(game, parseCoordinateMove("e2e4", WHITE)), GAME_NO_MATCH);
  EXPECT_EQ(goToPly(game, -1), 1);
  // A valid set-up afterwards plays again.
  edit(game, WHITE, "KE1\n.\n");
  EXPECT_EQ(game.resultState, 0);
  EXPECT_EQ(makeGameMove(game, parseCoordinateMove("e2e4", WHITE)), 0);
}

TEST(EditMode, PawnsOnTheFirstOrLastRankAreRefusedAsIllegal) {
  Game& game = sharedTestGame();
  const char* edits[] = {
      "#\nKE1\nPA8\nC\nKE8\n.\n",  // a White pawn on its promotion rank
      "#\nKE1\nPH1\nC\nKE8\n.\n",  // ... on its own first rank
      "#\nKE1\nC\nKE8\nPD1\n.\n",  // Black pawns likewise
      "#\nKE1\nC\nKE8\nPB8\n.\n",
  };
  for (const char* lines : edits) {
    SCOPED_TRACE(lines);
    newGame(game);
    listGameMoves(game);
    edit(game, WHITE, lines);
    EXPECT_EQ(game.resultState, 1);
    EXPECT_EQ(game.moveList[0], 0u);
    EXPECT_EQ(makeGameMove(game, parseCoordinateMove("e1e2", WHITE)), GAME_NO_MATCH);
  }
  // Taking the pawn off again makes the position good.
  edit(game, WHITE, "XB8\nRA1\n.\n");
  EXPECT_EQ(game.resultState, 0);
  EXPECT_EQ(makeGameMove(game, parseCoordinateMove("e1e2", WHITE)), 0);
}
