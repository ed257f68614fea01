// quillon-datagen: usage errors, records a reader accepts, the same file for a seed whatever
// the thread count, and appending to a file cut inside a record.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "files/training_record.h"
#include "support/engine_process.h"

namespace {

RunResult datagen(const TempDir& dir, const std::vector<std::string>& args) {
  return runToCompletion(QUILLON_DATAGEN_EXE, "quillon-datagen", args, dir.path, "", 120000);
}

}  // namespace

TEST(DatagenTool, BadArgumentsGiveUsageAndStatus2) {
  const TempDir dir;
  const std::vector<std::vector<std::string>> bad = {
      {},
      {"--out", "x.bin"},                               // no game or position count
      {"--out", "x.bin", "--games", "0"},               // out of range
      {"--out", "x.bin", "--games", "2", "--threads"},  // a value missing
      {"--out", "x.bin", "--games", "2", "--nodes", "5k"},
      {"--out", "x.bin", "--games", "2", "--colour", "white"},
  };
  for (const auto& args : bad) {
    const RunResult r = datagen(dir, args);
    EXPECT_EQ(r.status, 2) << (args.empty() ? "" : args.back());
    EXPECT_NE(r.err.find("usage: quillon-datagen"), std::string::npos);
  }
  const RunResult help = datagen(dir, {"--help"});
  EXPECT_EQ(help.status, 0);
  EXPECT_NE(help.out.find("--positions"), std::string::npos);
}

TEST(DatagenTool, SameRecordsForASeedOnAnyThreadCountAndSoundOnes) {
  const TempDir dir;
  const std::vector<std::string> common = {"--games", "6", "--nodes", "300", "--seed", "7"};
  std::vector<std::string> one = {"--out", "one.bin", "--threads", "1"},
                           three = {"--out", "three.bin", "--threads", "3"};
  one.insert(one.end(), common.begin(), common.end());
  three.insert(three.end(), common.begin(), common.end());
  ASSERT_EQ(datagen(dir, one).status, 0);
  ASSERT_EQ(datagen(dir, three).status, 0);
  const std::string a = readFile(dir.file("one.bin")), b = readFile(dir.file("three.bin"));
  ASSERT_FALSE(a.empty());
  EXPECT_EQ(a.size() % TRAINING_RECORD_BYTES, 0u);
  EXPECT_EQ(a, b);

  // Every record decodes; kept positions are quiet ones with a score of the search.
  int whiteToMove = 0, results[3] = {0, 0, 0};
  for (size_t at = 0; at + TRAINING_RECORD_BYTES <= a.size(); at += TRAINING_RECORD_BYTES) {
    TrainingRecord r;
    memcpy(r.bytes, a.data() + at, sizeof r.bytes);
    TrainingPosition p;
    ASSERT_EQ(unpackTrainingRecord(r, p), nullptr) << "record " << at / TRAINING_RECORD_BYTES;
    whiteToMove += p.side == 0;
    ++results[p.result];
    EXPECT_LT(p.score < 0 ? -p.score : p.score, 8000);
  }
  EXPECT_GT(whiteToMove, 0);
  // Another seed plays other games.
  std::vector<std::string> other = {"--out", "other.bin", "--games", "6", "--nodes", "300", "--seed", "8"};
  ASSERT_EQ(datagen(dir, other).status, 0);
  EXPECT_NE(readFile(dir.file("other.bin")), a);
}

TEST(DatagenTool, AppendsAfterTheLastWholeRecord) {
  const TempDir dir;
  {
    std::ofstream cut(dir.file("data.bin"), std::ios::binary);
    cut << std::string(TRAINING_RECORD_BYTES + 5, '\x55');  // one record and a torn one
  }
  ASSERT_EQ(datagen(dir, {"--out", "data.bin", "--games", "2", "--nodes", "300"}).status, 0);
  const std::string data = readFile(dir.file("data.bin"));
  ASSERT_GT(data.size(), size_t(TRAINING_RECORD_BYTES));
  EXPECT_EQ(data.size() % TRAINING_RECORD_BYTES, 0u);
  EXPECT_EQ(data.substr(0, TRAINING_RECORD_BYTES), std::string(TRAINING_RECORD_BYTES, '\x55'));
  TrainingRecord r;
  memcpy(r.bytes, data.data() + TRAINING_RECORD_BYTES, sizeof r.bytes);
  TrainingPosition p;
  EXPECT_EQ(unpackTrainingRecord(r, p), nullptr);  // the new games start on a record boundary
}
