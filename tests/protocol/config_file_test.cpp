#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "board/shared_flags.h"
#include "egtb/probe.h"
#include "protocol/banner.h"
#include "protocol/configuration.h"

namespace {

void parseLines(std::initializer_list<const char*> lines) {
  resetConfiguration();
  for (const char* line : lines) parseConfigurationLine(line);
}

}  // namespace

TEST(ConfigFile, KeysWithBlanksCaseAndComments) {
  parseLines({"  hashtable = 22"});
  EXPECT_EQ(hashSizeLog2, 22);
  parseLines({";HASHTABLE=22", "HASHTABLE 22", "\tHashTable=x"});
  EXPECT_EQ(hashSizeLog2, 0);  // a comment, a key without "=", and no number (read as 0)
  parseLines({"HASHTABLE=19", "hashtable=23 entries"});
  EXPECT_EQ(hashSizeLog2, 23);  // the later line wins, trailing text is ignored
  parseLines({"HASHTABLESIZE=20", "UNKNOWN=3", "TB_CACHE_SIZE 4"});
  EXPECT_EQ(hashSizeLog2, 20);  // prefix matching over the key's length
  EXPECT_EQ(tablebaseCacheBytes, 0);
}

TEST(ConfigFile, ValuesOfEachKey) {
  parseLines({"TABLEBASE= /data/tb", "NULLEVAL=0.25", "TB_CACHE_SIZE=16"});
  EXPECT_STREQ(tablebaseDirectory, "/data/tb");
  EXPECT_EQ(engineState.drawScore.load(), 100);
  EXPECT_EQ(tablebaseCacheBytes, 16777216);
  parseLines({"tablebase=\t/data/tb \n", "nullEval = -0.1"});
  EXPECT_STREQ(tablebaseDirectory, "/data/tb ");  // a trailing blank stays part of it
  EXPECT_EQ(engineState.drawScore.load(), -40);   // truncated toward zero
  parseLines({"NULLEVAL=0.3333"});
  EXPECT_EQ(engineState.drawScore.load(), 133);
  // "=" anywhere on the line: the value follows the first one.
  parseLines({"HASHTABLE size=21"});
  EXPECT_EQ(hashSizeLog2, 21);
}

TEST(ConfigFile, NumbersAreBoundedBeforeArithmetic) {
  parseLines({"HASHTABLE=99999999999999999999", "TB_CACHE_SIZE=99999999999", "NULLEVAL=1e300"});
  EXPECT_EQ(hashSizeLog2, MAX_HASH_SIZE_LOG2);
  EXPECT_EQ(tablebaseCacheBytes, int32_t(MAX_TB_CACHE_MEGABYTES) * 1048576);
  EXPECT_EQ(engineState.drawScore.load(), 32000);
  parseLines({"HASHTABLE=-5", "TB_CACHE_SIZE=-3", "NULLEVAL=-1e300"});
  EXPECT_EQ(hashSizeLog2, 0);
  EXPECT_EQ(tablebaseCacheBytes, 0);
  EXPECT_EQ(engineState.drawScore.load(), -32000);
  parseLines({"NULLEVAL=nan", "NULLEVAL=inf"});
  EXPECT_EQ(engineState.drawScore.load(), 0);
}

TEST(ConfigFile, FileIsReadInPiecesAndMissingFileKeepsDefaults) {
  resetConfiguration();
  readConfigurationFile("/nonexistent/quillon.cfg");
  EXPECT_EQ(hashSizeLog2, 0);
  EXPECT_EQ(bookBuildSeconds, 5);
  EXPECT_EQ(bookScoreThreshold, 160);
  EXPECT_EQ(bookPlyLimit, 999);

  const std::string path = testing::TempDir() + "quillon_pieces.cfg";
  FILE* f = fopen(path.c_str(), "w");
  // A comment of 126 characters followed by a key on the same line: the key starts the
  // second piece and is read. A directory longer than a piece keeps the piece's part.
  const std::string longDir(200, 'd');
  fprintf(f, ";%s%s\nTABLEBASE=%s\n   NULLEVAL=0.5\n", std::string(125, 'c').c_str(),
          ("HASHTABLE=18" + std::string(200, ' ')).c_str(), longDir.c_str());
  fclose(f);
  readConfigurationFile(path.c_str());
  EXPECT_EQ(hashSizeLog2, 18);
  EXPECT_EQ(std::string(tablebaseDirectory), std::string(CONFIG_LINE_PIECE - 10, 'd'));
  EXPECT_EQ(engineState.drawScore.load(), 200);
  resetConfiguration();
}

TEST(ConfigBanner, UnscramblesToTheBannerAndName) {
  char text[BANNER_SIZE];
  const size_t n = unscrambleText(scrambledBanner, BANNER_OLDER_SEED, BANNER_NEWER_SEED, text, sizeof text);
  EXPECT_STREQ(text, "Quillon 1.0  xboard chess engine, 2026\n");
  EXPECT_EQ(n, strlen(text));
  EXPECT_EQ(std::string(text, ENGINE_NAME_LENGTH), "Quillon 1.0 ");
  // The stored bytes are not the text itself, and a short buffer is never overrun.
  EXPECT_NE(std::string(reinterpret_cast<const char*>(scrambledBanner), 7), "Quillon");
  char small[5];
  EXPECT_EQ(unscrambleText(scrambledBanner, BANNER_OLDER_SEED, BANNER_NEWER_SEED, small, sizeof small), 4u);
  EXPECT_STREQ(small, "Quil");
}
