// Coordinate and algebraic move text, and score text.
#include <gtest/gtest.h>

#include <string>

#include "files/setup.h"
#include "game/game.h"
#include "game/notation.h"
#include "support/test_game.h"

namespace {

// Checks the three text forms of a move or score: coordinate text to move word, algebraic text in
// both directions, and scores as pawns or mate distance. Coordinate parsing needs only the side to
// move, whereas the algebraic functions also take the position and its move list, so they can
// reject illegal moves and settle which man is meant. The helpers san() and coordOf() turn both
// directions into plain strings, with "" and "0" standing for no match.
Game& at(const char* fen) { return testGameAt(fen); }

std::string san(const Game& g, const char* coordinate) {
  // The buffer must start as an empty string, because algebraicText appends to what is there.
  char buf[32] = "";
  algebraicText(buf, sizeof buf, parseCoordinateMove(coordinate, g.sideToMove), g.moveList, g.position);
  return buf;
}

std::string coordOf(const Game& g, const char* text) {
  const Move m = parseAlgebraicMove(text, g.sideToMove, g.moveList, g.position);
  if (m == 0) return "0";
  char buf[8];
  coordinateText(m, buf);
  return buf;
}

}  // namespace

TEST(Notation, ParseCoordinate) {
  struct Case {
    const char* text;
    int side;
    Move expected;
  };
  // An unknown promotion letter is dropped and the plain move kept, while a bad square or a
  // cut-off text gives 0. The same castling text yields a different word for each side.
  const Case cases[] = {
      {"e2e4", WHITE, makeMoveWord(12, 28)},
      {"e7e8q", WHITE, makeMoveWord(52, 60, MOVE_PROMOTE_QUEEN)},
      {"E7E8=Q", WHITE, makeMoveWord(52, 60, MOVE_PROMOTE_QUEEN)},
      {"e7e8t", WHITE, makeMoveWord(52, 60, MOVE_PROMOTE_ROOK)},
      {"e7e8c", WHITE, makeMoveWord(52, 60, MOVE_PROMOTE_KNIGHT)},
      {"e7e8f", WHITE, makeMoveWord(52, 60, MOVE_PROMOTE_BISHOP)},
      {"e7e8x", WHITE, makeMoveWord(52, 60)},
      {"e5d6ep", WHITE, makeMoveWord(36, 43, MOVE_EN_PASSANT)},
      {"E2E4+", WHITE, makeMoveWord(12, 28)},
      {"e2e", WHITE, 0},
      {"i2i4", WHITE, 0},
      {"e0e4", WHITE, 0},
      {"", WHITE, 0},
      {"o-o", BLACK, BLACK_CASTLE_SHORT_MOVE},
      {"0-0", WHITE, WHITE_CASTLE_SHORT_MOVE},
      {"O-O-O", WHITE, WHITE_CASTLE_LONG_MOVE},
      {"0-0-0", BLACK, BLACK_CASTLE_LONG_MOVE},
      {"OX", WHITE, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(parseCoordinateMove(c.text, c.side), c.expected) << c.text;
  char buf[8];
  coordinateText(makeMoveWord(49, 56, MOVE_PROMOTE_KNIGHT), buf);
  EXPECT_STREQ(buf, "b7a8N");
  // A castling word holds the king's own two squares, so it prints like an ordinary king move.
  coordinateText(WHITE_CASTLE_LONG_MOVE, buf);
  EXPECT_STREQ(buf, "e1c1");
}

TEST(Notation, AlgebraicText) {
  // Both knights reach d2, so the file letter tells them apart. The pawn on b7 yields text only
  // with a promotion piece, since the bare move matches no listed entry.
  Game& g = at("4k3/1P6/8/r2p4/4P3/5N2/8/RN2K2R w KQ -");
  EXPECT_EQ(san(g, "b1d2"), "Nbd2 ");
  EXPECT_EQ(san(g, "f3d2"), "Nfd2 ");
  EXPECT_EQ(san(g, "e4d5"), "exd5 ");
  EXPECT_EQ(san(g, "b7b8q"), "b8=Q ");
  EXPECT_EQ(san(g, "b7b8"), "");
  EXPECT_EQ(san(g, "e1g1"), "O-O ");
  EXPECT_EQ(san(g, "e1c1"), "");  // the knight on b1 stands in the way
  EXPECT_EQ(san(g, "a1a5"), "Rxa5 ");
  EXPECT_EQ(san(g, "e4e6"), "");
  EXPECT_EQ(san(g, "c3c4"), "");
  // Both rooks stand on the a-file, where a file letter would not help, so the rank digit is used.
  Game& r = at("4k3/8/8/R7/8/8/8/R3K3 w - -");
  EXPECT_EQ(san(r, "a1a3"), "R1a3 ");
  EXPECT_EQ(san(r, "a5a3"), "R5a3 ");
  // Appending keeps what the buffer holds.
  char buf[32] = "1. ";
  algebraicText(buf, sizeof buf, parseCoordinateMove("e1e2", WHITE), r.moveList, r.position);
  EXPECT_STREQ(buf, "1. Ke2 ");
  Game& c = at("4k3/8/8/8/8/8/8/R3K3 w Q -");
  EXPECT_EQ(san(c, "e1c1"), "O-O-O ");
}

TEST(Notation, ParseAlgebraic) {
  Game& g = at("4k3/1P6/8/3p4/4P3/5N2/8/RN2K2R w KQ -");
  struct Case {
    const char* text;
    const char* expected;
  };
  // "Nd2" fits two knights and gives "0" rather than a guess. The "x" is not checked against the
  // board: "Nxd4" is accepted with d4 empty. "ed" names just the two files and suffices while one
  // such capture exists.
  const Case cases[] = {
      {"Nf3", "0"},   {"Nd4", "f3d4"},   {"nd4", "f3d4"},  {"Nxd4", "f3d4"}, {"Nfd4", "f3d4"},  {"N3d4", "f3d4"},
      {"Nd2", "0"},   {"Nbd2", "b1d2"},  {"Nfd2", "f3d2"}, {"exd5", "e4d5"}, {"ed5", "e4d5"},   {"ed", "e4d5"},
      {"e5", "e4e5"}, {"b8=Q", "b7b8Q"}, {"b8", "0"},      {"O-O", "e1g1"},  {"0-0-0", "e1c1"}, {"Kd2", "e1d2"},
      {"Zd2", "0"},   {"N", "0"},        {"", "0"},
  };
  for (const Case& c : cases) EXPECT_EQ(coordOf(g, c.text), c.expected) << c.text;
  // A pinned knight does not make the other one's move ambiguous.
  Game& p = at("4k3/8/8/8/b7/8/3N4/4K1N1 w - -");
  EXPECT_EQ(coordOf(p, "Ne2"), "g1e2");
}

TEST(Notation, ScoreText) {
  struct Case {
    int score;
    const char* text;
  };
  // A pawn is 400 units, so 12345 / 400 prints as 30.86. Mate scores count half-moves down from
  // 32700 and print whole moves rounded up: 32697 is 3 away, hence MAT2, and -32695 is 5 away,
  // hence -MAT3.
  const Case cases[] = {{0, "+0.00 "},     {400, "+1.00 "},   {-200, "-0.50 "},   {32699, "+MAT1 "},
                        {32698, "+MAT1 "}, {32697, "+MAT2 "}, {-32695, "-MAT3 "}, {-32767, "-INF "},
                        {32767, "+INF "},  {32761, " "},      {12345, "+30.86 "}};
  for (const Case& c : cases) {
    // Left unset on purpose, as scoreText writes from the start of the buffer instead of
    // appending.
    char buf[32];
    scoreText(buf, sizeof buf, c.score);
    EXPECT_STREQ(buf, c.text) << c.score;
  }
}
