// Setting up positions from FEN text: slots, castling inference, the finish and failures.
#include <gtest/gtest.h>

#include <string>

#include "board/movegen.h"
#include "files/setup.h"
#include "game/game.h"
#include "game/notation.h"
#include "game/position_key.h"
#include "support/test_game.h"

namespace {

Game& game() { return testGame(); }

}  // namespace

TEST(FenSetup, PositionAfterE4) {
  Game& g = game();
  ASSERT_EQ(setupFromFen(g, "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1"), 0);
  EXPECT_EQ(g.sideToMove, BLACK);
  EXPECT_EQ(g.standardStart, 0);
  EXPECT_EQ(g.plyIndex, -1);
  EXPECT_EQ(g.resultState, 0);
  EXPECT_EQ(legalCount(g), 20);
  EXPECT_EQ(std::string(g.setupText), "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR/ b KQkq -");
  EXPECT_EQ(g.gameBoard.board[28], 12);  // the e-pawn keeps slot 8 + file
}

TEST(FenSetup, CastlingInferenceAndLetters) {
  struct Case {
    const char* fen;
    int32_t ws, bs, wl, bl;  // WHITE_SHORT, BLACK_SHORT, WHITE_LONG, BLACK_LONG
  };
  const Case cases[] = {
      {"r3k2r/8/8/8/8/8/8/R3K2R w - -", 0, 0, 0, 0},  // inferred from the placement
      {"4k3/8/8/8/8/8/8/6K1 w - -", 1, 1, -1, -1},    // king on g1 counts as castled
      {"4k3/8/8/8/8/8/8/2K5 w - -", -1, 1, 1, -1},
      {"4k3/8/8/8/8/8/8/4KR1R w - -", 1, 1, -1, -1},   // f1 rook takes slot 3: no right
      {"4k3/8/8/8/8/8/8/4KR1R w K -", 0, 1, -1, -1},   // "K" trades slots and grants it
      {"4k3/8/8/8/8/8/8/3K3R w K -", -1, 1, 1, -1},    // no king on e1: letter ignored
      {"4k3/8/8/8/8/8/8/4K3 w KQkq -", 1, 1, -1, -1},  // no rooks: letters ignored
  };
  for (const Case& c : cases) {
    Game& g = game();
    ASSERT_EQ(setupFromFen(g, c.fen), 0) << c.fen;
    EXPECT_EQ(g.castling[WHITE_SHORT], c.ws) << c.fen;
    EXPECT_EQ(g.castling[BLACK_SHORT], c.bs) << c.fen;
    EXPECT_EQ(g.castling[WHITE_LONG], c.wl) << c.fen;
    EXPECT_EQ(g.castling[BLACK_LONG], c.bl) << c.fen;
  }
  // The granted right castles the rook that stands on h1.
  Game& g = game();
  ASSERT_EQ(setupFromFen(g, "4k3/8/8/8/8/8/8/4KR1R w K -"), 0);
  EXPECT_EQ(makeGameMove(g, WHITE_CASTLE_SHORT_MOVE), -1);  // f1 is occupied
  ASSERT_EQ(setupFromFen(g, "4k3/8/8/8/8/8/8/R3K2R w K -"), 0);
  EXPECT_EQ(makeGameMove(g, WHITE_CASTLE_SHORT_MOVE), 0);
  EXPECT_EQ(g.gameBoard.board[5], 3);
}

TEST(FenSetup, SlotsForExtraMen) {
  Game& g = game();
  ASSERT_EQ(setupFromFen(g, "4k3/8/8/8/P7/P7/P7/4K3 w - -"), 0);
  EXPECT_EQ(g.gameBoard.board[8], 10);
  EXPECT_EQ(g.gameBoard.board[16], 9);
  EXPECT_EQ(g.gameBoard.board[24], 8);
  // Pawns whose nearby slots are taken still find a free one: a legal position always fits.
  ASSERT_EQ(setupFromFen(g, "4k3/8/8/P7/P7/P7/P7/4K3 w - -"), 0);
  EXPECT_EQ(g.gameBoard.board[8], 11);
  ASSERT_EQ(setupFromFen(g, "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1"), 0);
  EXPECT_EQ(legalCount(g), 6);
  ASSERT_EQ(setupFromFen(g, "4k3/8/8/8/8/8/Q7/Q3K3 w - -"), 0);
  EXPECT_EQ(g.gameBoard.board[8], 1);
  EXPECT_EQ(g.gameBoard.board[0], 15);
  // Bishops by square colour: White's dark one in slot 4, Black's light one in 20.
  ASSERT_EQ(setupFromFen(g, "2b1kb2/8/8/8/8/8/8/2B1KB2 w - -"), 0);
  EXPECT_EQ(g.gameBoard.board[2], 4);
  EXPECT_EQ(g.gameBoard.board[5], 5);
  EXPECT_EQ(g.gameBoard.board[58], 20);
  EXPECT_EQ(g.gameBoard.board[61], 21);
}

TEST(FenSetup, FailuresLeaveNoMovesAndNoThinking) {
  const char* bad[] = {
      "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR/P w KQkq -",  // more than eight ranks
      "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBN",
      "rnbq1bnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQ -",  // no black king
      "8/8/8",                                               // text ends inside the board
      "",
      "KKKKKKKK",
  };
  Game& g = game();
  for (int i = 0; i < 6; ++i) {
    EXPECT_EQ(setupFromFen(g, bad[i]), -2) << bad[i];
    EXPECT_EQ(g.moveList[0], 0u) << bad[i];
    EXPECT_NE(g.resultState, 0) << bad[i];
    EXPECT_EQ(makeGameMove(g, parseCoordinateMove("e2e4", WHITE)), -1);
    EXPECT_EQ(goToPly(g, -1), 1);
  }
  // Nine white pawns: the ninth finds no slot.
  EXPECT_EQ(setupFromFen(g, "4k3/8/8/8/8/P7/PPPPPPPP/4K3 w - -"), -2);
  // The side not to move in check: illegal, nothing listed.
  EXPECT_EQ(setupFromFen(g, "4k3/8/8/8/8/8/8/4K2r b - -"), int(MOVE_ILLEGAL));
  EXPECT_EQ(g.resultState, 1);
  EXPECT_EQ(g.moveList[0], 0u);
  // A valid set-up afterwards clears it.
  EXPECT_EQ(setupFromFen(g, "4k3/8/8/8/8/8/8/4K2r w - -"), 0);
  EXPECT_EQ(g.resultState, 0);
}

TEST(FenSetup, PawnsOnTheFirstOrLastRankAreIllegal) {
  const char* illegal[] = {
      "pppppppp/4k3/8/8/8/8/4K3/PPPPPPPP w - - 0 1",
      "P3k3/8/8/8/8/8/8/4K3 w - - 0 1",  // a White pawn on its promotion rank
      "4k3/8/8/8/8/8/8/4K2P b - - 0 1",  // ... and on its own first rank
      "4k2p/8/8/8/8/8/8/4K3 w - - 0 1",
      "4k3/8/8/8/8/8/8/p3K3 b - - 0 1",
  };
  Game& g = game();
  for (const char* fen : illegal) {
    EXPECT_EQ(setupFromFen(g, fen), int(MOVE_ILLEGAL)) << fen;
    EXPECT_EQ(g.resultState, 1) << fen;
    EXPECT_EQ(g.moveList[0], 0u) << fen;
  }
  // Pawns one step from either edge, and men that promoted, are a position like any other.
  EXPECT_EQ(setupFromFen(g, "Q7/P7/7k/8/8/7K/p7/q7 w - - 0 1"), 0);
  EXPECT_EQ(g.resultState, 0);
  EXPECT_GT(legalCount(g), 0);
}

TEST(FenSetup, MatedOrStalematedSideToMove) {
  Game& g = game();
  EXPECT_EQ(setupFromFen(g, "rnb1kbnr/pppp1ppp/8/4p3/6Pq/5P2/PPPPP2P/RNBQKBNR w KQkq -"), 0);
  EXPECT_EQ(g.resultState, 2);
  EXPECT_EQ(setupFromFen(g, "7k/5Q2/8/8/8/8/8/K7 b - -"), 0);
  EXPECT_EQ(g.resultState, 3);
}

TEST(FenSetup, MenOnOneSquareAndMissingFields) {
  Game& g = game();
  ASSERT_EQ(setupFromFen(g, "4k3/8/8/8/8/8/8/4K3"), 0);  // side and castling absent
  EXPECT_EQ(g.sideToMove, WHITE);
  // A man placed on an occupied square replaces the man there.
  setupFromFen(g, "4k3/8/8/8/8/8/8/4K3 w - -");
  const int slot = placePiece(g, WHITE, QUEEN, 4);
  EXPECT_EQ(slot, 1);
  EXPECT_EQ(g.gameBoard.board[4], 1);
  EXPECT_EQ(g.gameBoard.pieceSquare[0], -1);  // the king that stood there is off the board
}

TEST(FenSetup, LongestKeyFits) {
  Game& g = game();
  // Eight ranks of alternating men: nine characters each.
  ASSERT_EQ(setupFromFen(g, "r3k2r/pppppppp/8/8/8/8/PPPPPPPP/R3K2R w KQkq -"), 0);
  char buf[POSITION_KEY_SIZE];
  int32_t castling[4] = {0, 0, 0, 0};
  int32_t board[64], kind[33];
  for (int s = 0; s < 64; ++s) board[s] = (s + s / 8) % 2 ? 1 : EMPTY;
  for (int i = 0; i < 33; ++i) kind[i] = i == 32 ? NO_KIND : QUEEN;
  writePositionKey(buf, sizeof buf, board, kind, WHITE, castling, 20);
  EXPECT_EQ(strlen(buf), 82u);
  EXPECT_EQ(std::string(buf).substr(72), " w KQkq e3");
  EXPECT_EQ(std::string(buf).substr(0, 9), "Q1Q1Q1Q1/");
}

TEST(FenSetup, SquareFromText) {
  EXPECT_EQ(squareFromText("e1"), 4);
  EXPECT_EQ(squareFromText("H8"), 63);
  EXPECT_EQ(squareFromText("i1"), -1);
  EXPECT_EQ(squareFromText("a9"), -1);
  EXPECT_EQ(squareFromText("a"), -1);
  EXPECT_EQ(squareFromText(""), -1);
}
