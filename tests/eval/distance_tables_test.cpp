#include <gtest/gtest.h>

#include "eval/distance_tables.h"
#include "game/startup.h"
#include "support/test_game.h"

namespace {

TEST(DistanceTables, SquareDistanceIsKingMoves) {
  initStartupTables();
  struct Case {
    const char *a, *b;
    int distance;
  };
  const Case cases[] = {{"a1", "h8", 7}, {"e4", "e4", 0}, {"a1", "b3", 2}, {"h1", "a2", 7}, {"d4", "f3", 2}};
  for (const Case& c : cases) {
    EXPECT_EQ(squareDistance[sq(c.a)][sq(c.b)], c.distance) << c.a << c.b;
    EXPECT_EQ(squareDistance[sq(c.b)][sq(c.a)], c.distance) << c.b << c.a;
  }
}

TEST(DistanceTables, PawnFileTableScoresIslandsIsolatedAndLoneFiles) {
  initStartupTables();
  struct Case {
    int white, black, value;
  };
  const Case cases[] = {
      {0xFF, 0xFF, 0},                                      // one island each, nothing isolated or alone
      {0x05, 0x00, -4},                                     // files a and c: two isolated islands, two lone files
      {0x00, 0x05, 4},  {0x00, 0x00, 0}, {0x81, 0x18, -5},  // a and h against d and e
      {0x7E, 0x00, 5},                                      // one island of six lone files
  };
  for (const Case& c : cases)
    EXPECT_EQ(pawnFileTable[c.white << 8 | c.black], c.value) << std::hex << c.white << " " << c.black;
  // Swapping the colours negates the value; every value fits the documented range.
  for (int w = 0; w < 256; ++w)
    for (int b = 0; b < 256; ++b) {
      ASSERT_EQ(pawnFileTable[w << 8 | b], -pawnFileTable[b << 8 | w]);
      ASSERT_LE(std::abs(int(pawnFileTable[w << 8 | b])), 15);
    }
}

}  // namespace
