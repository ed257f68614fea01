// The front end's memory setting: the largest table (with its pawn cache) that fits.
#include <gtest/gtest.h>

#include "search/ttable.h"

TEST(TableSize, LargestTableThatFitsTheMegabytes) {
  struct Case {
    int megabytes, log2;
  };
  // 2^21 entries take 15 * 2^21 bytes plus a pawn cache of 15 * 2^18: 33.75 MB.
  const Case cases[] = {{0, 0}, {1, 15}, {33, 20}, {34, 21}, {64, 21}, {68, 22}, {4096, 27}};
  for (const Case& c : cases) EXPECT_EQ(hashLog2ForMegabytes(c.megabytes), c.log2) << c.megabytes;
  // The allocation rules then apply: a small setting gets the default, a large one the cap.
  EXPECT_EQ(allocateTables(hashLog2ForMegabytes(64)), 21);
  EXPECT_EQ(allocateTables(hashLog2ForMegabytes(1)), 21);
  EXPECT_EQ(allocateTables(hashLog2ForMegabytes(68)), 22);
  releaseTables();
}
