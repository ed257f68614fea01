// Reading one move token of a book source: coordinate or algebraic, and its annotation.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "board/move_text.h"
#include "book/build.h"
#include "support/test_game.h"

TEST(BookToken, MovesAnnotationsAndTheCursor) {
  struct Case {
    const char* fen;  // null: the start position
    const char* text;
    const char* move;  // coordinate text expected, or null for no move
    char annotation;
    int consumed;  // characters the cursor moves over
  };
  constexpr const char* CASTLE_READY = "r3k2r/pppqbppp/2npbn2/4p3/4P3/2NPBN2/PPPQBPPP/R3K2R w KQkq - 0 1";
  const Case cases[] = {
      {nullptr, "e2e4! e7e5", "e2e4", '!', 5},
      {nullptr, "e2e4?", "e2e4", '?', 5},
      {nullptr, "  g1f3,\n", "g1f3", ',', 8},          // blanks first; the last token takes the line feed
      {nullptr, "e2e4:!?\n", "e2e4", '?', 8},          // the last of the characters counts
      {nullptr, "Nf3! e5", "g1f3", 0, 4},              // an algebraic token under 15 characters has none
      {nullptr, "e4 e5?", "e2e4", 0, 2},               // the scan never reaches the next token
      {nullptr, "Nf3xxxxxxxxxxxx?", "g1f3", '?', 16},  // past the first 15 characters it counts
      {nullptr, "e4", "e2e4", 0, 2},                   // too short for a coordinate move
      {nullptr, "(e4)", nullptr, 0, 4},
      {nullptr, "$1", nullptr, 0, 2},
      {nullptr, "   \n", nullptr, 0, 3},
      {nullptr, "", nullptr, 0, 0},
      {CASTLE_READY, "0-0 ", "e1g1", 0, 3},
      {CASTLE_READY, "0-0-0", "e1c1", 0, 5},
      {CASTLE_READY, "O-O!", "e1g1", 0, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    Game& game = testGameAt(c.fen);
    const char* cursor = c.text;
    char annotation = 'x';
    const Move m = readBookToken(game, cursor, annotation);
    if (!c.move) {
      EXPECT_EQ(m, 0u);
      continue;
    }
    char text[8];
    coordinateText(m & MOVE_SQUARES_MASK, text);
    EXPECT_EQ(std::string(text), c.move);
    EXPECT_EQ(annotation, c.annotation);
    EXPECT_EQ(cursor - c.text, c.consumed);
  }
}
