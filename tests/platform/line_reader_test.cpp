// The line readers: a read error is not the end of the file, and a whole line is never cut.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "files/files_test_game.h"
#include "platform/line_reader.h"

TEST(LineReader, ReadErrorIsNotTheEndOfTheFile) {
  char buf[16];
  std::string line = "old";
  FILE* empty = fopen(filestest::writeTemp("empty.txt", "").c_str(), "r");
  ASSERT_NE(empty, nullptr);
  EXPECT_EQ(readTextLine(empty, buf, sizeof buf, LONG_LINE_DISCARD), LINE_END_OF_FILE);
  EXPECT_EQ(readWholeLine(empty, line), LINE_END_OF_FILE);
  EXPECT_EQ(line, "");
  fclose(empty);
  // A directory opens as a stream, but every read of it fails.
  FILE* directory = fopen(testing::TempDir().c_str(), "r");
  ASSERT_NE(directory, nullptr);
  EXPECT_EQ(readTextLine(directory, buf, sizeof buf, LONG_LINE_DISCARD), LINE_READ_ERROR);
  EXPECT_EQ(readWholeLine(directory, line), LINE_READ_ERROR);
  fclose(directory);
}

TEST(LineReader, WholeLinesOfAnyLengthKeepTheirLineFeed) {
  const std::string longLine(100000, 'x');
  FILE* file =
      fopen(filestest::writeTemp("whole.txt", longLine + "\nab" + std::string(1, '\0') + "c\r\n\nlast").c_str(), "r");
  ASSERT_NE(file, nullptr);
  std::string line;
  const char* expected[] = {nullptr, "ab c\r\n", "\n", "last"};
  EXPECT_EQ(readWholeLine(file, line), 0);
  EXPECT_EQ(line, longLine + "\n");
  for (int i = 1; i < 4; ++i) {
    EXPECT_EQ(readWholeLine(file, line), 0);
    EXPECT_EQ(line, expected[i]);
  }
  EXPECT_EQ(readWholeLine(file, line), LINE_END_OF_FILE);
  fclose(file);
}

// Refusing a long line: a line that fills the buffer exactly is read; one character more and
// the whole line is refused, the next line read as it stands.
TEST(LineReader, RefusedLongLinesAreDroppedWhole) {
  FILE* file = fopen(filestest::writeTemp("refuse.txt", "1234567\n12345678\nok").c_str(), "r");
  ASSERT_NE(file, nullptr);
  char buf[8];
  EXPECT_EQ(readTextLine(file, buf, sizeof buf, LONG_LINE_REFUSE), 7);
  EXPECT_STREQ(buf, "1234567");
  EXPECT_EQ(readTextLine(file, buf, sizeof buf, LONG_LINE_REFUSE), LINE_TOO_LONG);
  EXPECT_STREQ(buf, "");
  EXPECT_EQ(readTextLine(file, buf, sizeof buf, LONG_LINE_REFUSE), 2);
  EXPECT_STREQ(buf, "ok");
  fclose(file);
  char shown[8];
  EXPECT_STREQ(printableText("a\x1b\xff\tb~c", shown, sizeof shown), "a???b~c");
}
