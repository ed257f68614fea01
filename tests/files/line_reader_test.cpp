// The line reader tells a read error from the end of the file.
#include <gtest/gtest.h>

#include <cstdio>

#include "files/line_reader.h"
#include "files_test_game.h"

TEST(LineReader, ReadErrorIsNotTheEndOfTheFile) {
  char buf[16];
  FILE* empty = fopen(filestest::writeTemp("empty.txt", "").c_str(), "r");
  ASSERT_NE(empty, nullptr);
  EXPECT_EQ(readTextLine(empty, buf, sizeof buf, LONG_LINE_DISCARD), LINE_END_OF_FILE);
  fclose(empty);
  // A directory opens as a stream, but every read of it fails.
  FILE* directory = fopen(testing::TempDir().c_str(), "r");
  ASSERT_NE(directory, nullptr);
  EXPECT_EQ(readTextLine(directory, buf, sizeof buf, LONG_LINE_DISCARD), LINE_READ_ERROR);
  fclose(directory);
}
