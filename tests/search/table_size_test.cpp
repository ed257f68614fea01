// The front end's memory setting: the largest table (with its pawn cache) that fits.
#include <gtest/gtest.h>

#include "search/ttable.h"

TEST(TableSize, LargestTableThatFitsTheMegabytes) {
  struct Case {
    int megabytes, log2;
  };
  // 2^21 entries take 15 * 2^21 bytes plus a pawn cache of 15 * 2^18: 33.75 MB.
  const Case cases[] = {{0, 0}, {1, 15}, {33, 20}, {34, 21}, {64, 21}, {68, 22}, {4096, 27}, {16384, 29}};
  for (const Case& c : cases) EXPECT_EQ(hashLog2ForMegabytes(c.megabytes), c.log2) << c.megabytes;
  // The configuration's own rules (HASHTABLE, -h) still apply: a small one gets the default,
  // a large one the cap.
  EXPECT_EQ(allocateTables(hashLog2ForMegabytes(64)), 21);
  EXPECT_EQ(allocateTables(hashLog2ForMegabytes(1)), 21);
  EXPECT_EQ(allocateTables(hashLog2ForMegabytes(68)), 22);
  releaseTables();
}

// Every memory setting from 1 MB up is honoured: the table is the largest power of two of
// entries that fits in it, never the default for a small one, and never more than it.
TEST(TableSize, EveryMemorySettingIsHonoured) {
  for (int megabytes = MIN_HASH_MEGABYTES; megabytes <= MAX_HASH_MEGABYTES; ++megabytes) {
    const int n = hashLog2ForMegabytes(megabytes);
    ASSERT_LE(tableMegabytes(n) - 1, megabytes) << megabytes;  // tableMegabytes rounds up
    ASSERT_GT(tableMegabytes(n + 1), megabytes) << megabytes;
  }
  const struct { int megabytes, log2; } allocated[] = {{1, 15}, {8, 18}, {9, 19}, {16, 19}, {0, 15}, {64, 21}};
  for (const auto& c : allocated) {
    EXPECT_EQ(resizeTablesForMegabytes(c.megabytes), c.log2) << c.megabytes;
    EXPECT_EQ(transpositionTable.bits, c.log2) << c.megabytes;
  }
  releaseTables();
}
