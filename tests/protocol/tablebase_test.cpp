// The real engine with the three-man tables: pointed at them by the configuration
// file, by -d or by the front end's egtpath, it shows the mate distance from its
// second iteration on and mates against itself within the tables' distance.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "egtb/access.h"
#include "support/engine_session.h"

namespace {

const std::string tablesDir = QUILLON_GAVIOTA_TABLES;
// The engine is built from the same library as the tests.
bool tablesInstalled() { return tableReaderLinked() && access((tablesDir + "/krk.gtb.cp4").c_str(), R_OK) == 0; }

// King and rook against king, White to move: mate in 23 plies by the tables.
constexpr const char* KRK_FEN = "4k3/8/8/8/8/8/8/R3K3 w - - 0 1";
constexpr int KRK_PLIES = 23;
constexpr int KRK_SHOWN = 100000 + (KRK_PLIES + 1) / 2;  // thinking lines print 100000 + moves to mate

// An hour on the clock, so that no think stops on time before its depth; the
// iterations end when a mate score is found.
const Lines slowClock = {"level 0 60 0", "time 360000", "otim 360000", "sd 4", "post"};

// Depth and score of a thinking line ("depth score time nodes line"); false for other lines.
bool thinkingLine(const std::string& line, int& depth, int& score) {
  return sscanf(line.c_str(), "%d %d", &depth, &score) == 2;
}

// Plays "go" and returns the thinking lines up to the move, and the move.
std::string think(EngineSession& s, Lines& thinking) {
  sendLine(s.e, "go");
  std::string line;
  while (readLine(s.e, line, 30000)) {
    if (line.rfind("move ", 0) == 0) return line.substr(5);
    thinking.push_back(line);
  }
  return "";
}

TEST(TablebaseProtocol, MateDistanceShownFromTheSecondIteration) {
  if (!tablesInstalled()) GTEST_SKIP() << "no tables in " << tablesDir;
  struct Way {
    const char* name;
    std::string config;             // quillon.cfg
    std::vector<std::string> args;  // command line
    std::string egtpath;            // sent before the position
  };
  const Way ways[] = {
      {"TABLEBASE", "TABLEBASE=" + tablesDir + "\n", {}, ""},
      {"-d", "", {"-d" + tablesDir}, ""},
      {"egtpath", "", {}, "egtpath gaviota GtB"},  // relative to the working directory, case kept
  };
  for (const Way& way : ways) {
    const std::string dir = makeTempDir();
    if (!way.config.empty()) {
      FILE* f = fopen((dir + "/quillon.cfg").c_str(), "w");
      ASSERT_NE(f, nullptr);
      fputs(way.config.c_str(), f);
      fclose(f);
    }
    ASSERT_EQ(symlink(tablesDir.c_str(), (dir + "/GtB").c_str()), 0);
    {
      EngineSession s(dir, way.args);
      ASSERT_TRUE(s.started);
      Lines setup = {"xboard", "new", "force", std::string("setboard ") + KRK_FEN};
      setup.insert(setup.end(), slowClock.begin(), slowClock.end());
      if (!way.egtpath.empty()) setup.insert(setup.begin() + 1, way.egtpath);
      EXPECT_EQ(s.say(setup), Lines{}) << way.name;
      Lines thinking;
      EXPECT_FALSE(think(s, thinking).empty()) << way.name;
      // Each line from the second iteration on shows its move's mate distance; the last
      // one is the best move's.
      int depth = 0, score = 0, deep = 0;
      for (const std::string& line : thinking) {
        if (!thinkingLine(line, depth, score) || depth < 2) continue;
        ++deep;
        EXPECT_GT(score, 100000) << way.name << ": " << line;
      }
      EXPECT_GT(deep, 0) << way.name << "\n" << s.e.transcript;
      EXPECT_EQ(score, KRK_SHOWN) << way.name;
      unlink((dir + "/GtB").c_str());
      unlink((dir + "/quillon.cfg").c_str());
    }
  }
}

TEST(TablebaseProtocol, MatesAgainstItselfWithinTheTablesDistance) {
  if (!tablesInstalled()) GTEST_SKIP() << "no tables in " << tablesDir;
  EngineSession s(makeTempDir(), {"-d" + tablesDir});
  ASSERT_TRUE(s.started);
  Lines setup = {"xboard", "new", "force", std::string("setboard ") + KRK_FEN};
  setup.insert(setup.end(), slowClock.begin(), slowClock.end());
  s.say(setup);
  bool mated = false;
  int plies = 0;
  while (!mated && plies < KRK_PLIES) {
    Lines thinking;
    ASSERT_FALSE(think(s, thinking).empty()) << s.e.transcript;
    ++plies;
    const Lines after = s.say({});
    thinking.insert(thinking.end(), after.begin(), after.end());
    for (const std::string& line : thinking)
      if (line == "1-0 {White mates}") mated = true;
  }
  EXPECT_TRUE(mated) << s.e.transcript;
  EXPECT_LE(plies, KRK_PLIES);
}

}  // namespace
