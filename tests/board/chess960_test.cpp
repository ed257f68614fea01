// Chess960 castling: perft of published positions with both generators, the FEN castling
// letters, the castling rule's corner cases and castling's move text.
#include <gtest/gtest.h>

#include <string>

#include "board/castling.h"
#include "board/move_text.h"
#include "board/movegen.h"
#include "eval/prepare.h"
#include "files/setup.h"
#include "game/game.h"
#include "search/search_perft.h"
#include "support/test_game.h"

namespace {

// Chess960 set-ups with castling written as the king taking its rook; standard chess after.
class Chess960 : public ::testing::Test {
 protected:
  void SetUp() override { castlingNotation.store(CASTLING_KING_TAKES_ROOK); }
  void TearDown() override {
    castlingNotation.store(CASTLING_STANDARD);
    newGame(sharedTestGame());
  }
  static Game& at(const char* fen) {
    Game& g = testGame();
    EXPECT_EQ(setupFromBoardFen(g, fen), 0) << fen;
    EXPECT_EQ(g.resultState, RESULT_ON) << fen;
    return g;
  }
  static Move move(const Game& g, const char* text) {
    return legalGameMove(g, parseCoordinateMove(text, g.sideToMove));
  }
};

}  // namespace

TEST_F(Chess960, PerftMatchesPublishedCountsWithBothGenerators) {
  struct Case {
    const char* fen;
    uint64_t counts[3];
  };
  const Case cases[] = {
      {"bqnb1rkr/pp3ppp/3ppn2/2p5/5P2/P2P4/NPP1P1PP/BQ1BNRKR w HFhf - 2 9", {21, 528, 12189}},
      {"2nnrbkr/p1qppppp/8/1ppb4/6PP/3PP3/PPP2P2/BQNNRBKR w HEhe - 1 9", {21, 807, 18002}},
      {"b1q1rrkb/pppppppp/3nn3/8/P7/1PPP4/4PPPP/BQNNRKRB w GE - 1 9", {20, 479, 10471}},
      {"qbbnnrkr/2pp2pp/p7/1p2pp2/8/P3PP2/1PPP1KPP/QBBNNR1R w hf - 0 9", {22, 593, 13440}},
      {"qn1rbbkr/ppp2p1p/1n1pp1p1/8/3P4/P6P/1PP1PPPK/QNNRBB1R w hd - 2 9", {28, 811, 23175}},
      // Start 518 is standard chess; X-FEN letters read the same rooks as Shredder-FEN's.
      {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w HAha - 0 1", {20, 400, 8902}},
      {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", {20, 400, 8902}},
  };
  for (const Case& c : cases) {
    Game& g = at(c.fen);
    for (int depth = 1; depth <= 3; ++depth) {
      EXPECT_EQ(perft(g.position, g.moveList, g.sideToMove, depth), c.counts[depth - 1]) << c.fen << " " << depth;
      Position root = g.position;
      prepareEvaluation(root);
      SearchBoard board;
      uint64_t mismatches = 0;
      EXPECT_EQ(searchPerft(board, root, g.sideToMove, 0, depth, true, &mismatches), c.counts[depth - 1]) << c.fen;
      EXPECT_EQ(mismatches, 0u) << c.fen;
    }
  }
}

TEST_F(Chess960, CastlingLettersNameTheRooks) {
  struct Case {
    const char* fen;
    const char* shortRook;  // square of slot 3, "" when White has no short right
    const char* longRook;   // square of slot 2, "" when none
  };
  const Case cases[] = {
      {"1r2k1rr/8/8/8/8/8/8/1R2K1RR w KQk - 0 1", "h1", "b1"},  // X-FEN: the outermost rooks
      {"1r2k1rr/8/8/8/8/8/8/1R2K1RR w HBh - 0 1", "h1", "b1"},  // Shredder-FEN: their files
      {"1r2k1rr/8/8/8/8/8/8/1R2K1RR w GQk - 0 1", "g1", "b1"},  // an inner rook by its file
      {"1r2k1rr/8/8/8/8/8/8/1R2K1RR w k - 0 1", "", ""},
  };
  for (const Case& c : cases) {
    Game& g = at(c.fen);
    EXPECT_EQ(g.castling[WHITE_SHORT] == CASTLE_ALLOWED, c.shortRook[0] != 0) << c.fen;
    EXPECT_EQ(g.castling[WHITE_LONG] == CASTLE_ALLOWED, c.longRook[0] != 0) << c.fen;
    EXPECT_EQ(g.castling[BLACK_SHORT], CASTLE_ALLOWED) << c.fen;
    EXPECT_EQ(g.castling[BLACK_LONG], CASTLE_LOST) << c.fen;
    if (c.shortRook[0]) {
      EXPECT_EQ(g.gameBoard.pieceSquare[3], sq(c.shortRook)) << c.fen;
    }
    if (c.longRook[0]) {
      EXPECT_EQ(g.gameBoard.pieceSquare[2], sq(c.longRook)) << c.fen;
    }
    EXPECT_EQ(g.gameBoard.pieceSquare[19], sq("h8")) << c.fen;
  }
}

TEST_F(Chess960, BadCastlingLettersMakeTheSetUpIllegal) {
  const char* bad[] = {
      "rkr5/8/8/8/8/8/8/RKR5 w D - 0 1",     // no rook on the d-file
      "rkr5/8/8/8/8/8/8/RK6 w C - 0 1",      // the named rook is missing
      "rkr5/8/8/8/8/8/8/1K5R w Q - 0 1",     // no rook on the queen's side of the king
      "rkr5/8/8/8/8/8/1K6/R6R w H - 0 1",    // a king off its home rank with a right
      "rkr5/8/8/8/8/8/8/RK3R1R w HF - 0 1",  // two rooks for one wing
      "rkr5/8/8/8/8/8/8/RKR5 w KC - 0 1",    // ... once as K and once by its file
      "rkr5/8/8/8/8/8/8/RKR5 w X - 0 1",     // an unknown letter
      "rkr5/8/8/8/8/8/8/RKR5 w B - 0 1",     // the king's own file
  };
  Game& g = testGame();
  for (const char* fen : bad) {
    EXPECT_NE(setupFromBoardFen(g, fen), 0) << fen;
    EXPECT_EQ(g.resultState, RESULT_ILLEGAL_SETUP) << fen;
    EXPECT_EQ(g.moveList[0], 0u) << fen;
  }
}

TEST_F(Chess960, CastlingRuleCornerCases) {
  struct Case {
    const char* fen;
    const char* castle;  // the king taking its rook
    bool legal;
    const char* king;  // squares after castling
    const char* rook;
  };
  const Case cases[] = {
      {"4k3/8/8/8/8/8/8/5KR1 w G - 0 1", "f1g1", true, "g1", "f1"},  // king and rook trade squares
      {"4k3/8/8/8/8/8/8/6KR w H - 0 1", "g1h1", true, "g1", "f1"},   // the king stays
      {"4k3/8/8/8/8/8/8/RK6 w A - 0 1", "b1a1", true, "c1", "d1"},   // the rook crosses the king's start
      {"4k3/8/8/8/8/8/8/1KN4R w H - 0 1", "b1h1", false, "", ""},    // a man on the king's way
      {"4r1k1/8/8/8/8/8/8/1K5R w H - 0 1", "b1h1", false, "", ""},   // the king crosses an attacked square
      {"4k3/8/8/8/8/8/8/qR1K4 w B - 0 1", "d1b1", false, "", ""},    // the rook uncovers the castled king
      {"4k3/8/8/8/8/8/8/R1K1r3 w A - 0 1", "c1a1", false, "", ""},   // in check; the rook would cover it
  };
  for (const Case& c : cases) {
    Game& g = at(c.fen);
    const Move castle = move(g, c.castle);
    EXPECT_EQ(castle != 0, c.legal) << c.fen;
    if (!c.legal) continue;
    EXPECT_TRUE(isCastlingMove(castle)) << c.fen;
    ASSERT_GE(makeGameMove(g, castle), 0) << c.fen;
    EXPECT_EQ(g.gameBoard.pieceSquare[0], sq(c.king)) << c.fen;
    EXPECT_EQ(g.gameBoard.board[sq(c.rook)], c.castle[2] > c.castle[0] ? 3 : 2) << c.fen;
    EXPECT_EQ(g.castling[WHITE_SHORT] + g.castling[WHITE_LONG], 0) << c.fen;  // one done, one lost
    ASSERT_EQ(goToPly(g, PLY_BACK_ONE), 0) << c.fen;
    EXPECT_EQ(g.gameBoard.pieceSquare[0], sq(c.castle)) << c.fen;
    EXPECT_EQ(g.gameBoard.pieceKind[g.gameBoard.board[sq(c.castle + 2)]], ROOK) << c.fen;
    EXPECT_EQ(move(g, c.castle), castle) << c.fen;
  }
}

TEST_F(Chess960, CastlingTextFollowsTheNotation) {
  Game& g = at("4k3/8/8/8/8/8/8/5KR1 w G - 0 1");
  const Move castle = move(g, "f1g1");
  ASSERT_NE(castle, 0u);
  char text[8];
  coordinateText(castle, text);
  EXPECT_EQ(std::string(text), "f1g1");
  EXPECT_EQ(legalGameMove(g, parseCoordinateMove("O-O", WHITE)), castle);
  castlingNotation.store(CASTLING_O_O);
  coordinateText(castle, text);
  EXPECT_EQ(std::string(text), "O-O");
  // In Chess960 the king's two-square step is no castling; in standard chess it is.
  Game& start = at("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/R3K2R w KQkq - 0 1");
  EXPECT_EQ(move(start, "e1g1"), 0u);
  EXPECT_EQ(move(start, "e1h1"), WHITE_CASTLE_SHORT_MOVE);
  EXPECT_EQ(move(start, "e1a1"), WHITE_CASTLE_LONG_MOVE);
  castlingNotation.store(CASTLING_STANDARD);
  EXPECT_EQ(move(start, "e1g1"), WHITE_CASTLE_SHORT_MOVE);
  EXPECT_EQ(move(start, "e1h1"), 0u);
  coordinateText(WHITE_CASTLE_SHORT_MOVE, text);
  EXPECT_EQ(std::string(text), "e1g1");
}
