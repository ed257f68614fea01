// Probes of the real three-man tables (the package gaviotatb): scores equal the
// true distance to mate, through the probe and through the search; bad table
// directories and files leave every probe without a value. Skipped when the engine
// was built without the table reader or the tables are not installed.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "board/shared_flags.h"
#include "egtb/access.h"
#include "egtb/probe.h"
#include "protocol/configuration.h"
#include "search/score.h"
#include "search/search_fixture.h"
#include "search/search_node.h"
#include "support/engine_process.h"
#include "support/test_game.h"

namespace {

const std::string tablesDir = QUILLON_GAVIOTA_TABLES;

bool tablesInstalled() { return tableReaderLinked() && access((tablesDir + "/krk.gtb.cp4").c_str(), R_OK) == 0; }

#define NEED_TABLES() \
  if (!tablesInstalled()) GTEST_SKIP() << "no table reader or no tables in " << tablesDir

// Probe of the game's position for its side to move, as the search sets it up.
int probeOf(Game& game) {
  TablebaseScratch scratch;
  countTablebaseMaterial(scratch, game.gameBoard.pieceSquare, game.gameBoard.pieceKind);
  fillTablebasePieces(scratch, game.gameBoard.pieceSquare, game.gameBoard.pieceKind);
  return probeTablebase(scratch, game.sideToMove, -1);
}

struct OpenTables {
  OpenTables(const std::string& dir, long cacheBytes = 0) {
    initTablebases(dir.c_str(), cacheBytes);
    tablebasesReady = 1;
  }
  ~OpenTables() {
    closeTablebases();
    tablebasesReady = 0;
  }
};

enum Outcome { WIN, LOSS, DRAW };

// Distances in plies as Gaviota's own probe gives them (tb_probe_hard); the last of
// each ending holds the extra man with Black.
struct Case {
  const char* fen;
  Outcome outcome;
  int plies;
};
const Case cases[] = {
    {"8/8/8/4k3/8/8/8/KQ6 w - - 0 1", WIN, 17},    {"8/8/8/4k3/8/8/8/KQ6 b - - 0 1", LOSS, 18},
    {"k7/7Q/1K6/8/8/8/8/8 w - - 0 1", WIN, 1},     {"kq6/8/8/8/4K3/8/8/8 b - - 0 1", WIN, 17},
    {"4k3/8/8/8/8/8/8/R3K3 w - - 0 1", WIN, 23},   {"4k3/8/8/8/8/8/8/R3K3 b - - 0 1", LOSS, 28},
    {"r3k3/8/8/8/8/8/8/4K3 w - - 0 1", LOSS, 28},  {"4k3/8/4K3/4P3/8/8/8/8 w - - 0 1", WIN, 21},
    {"4k3/8/4K3/4P3/8/8/8/8 b - - 0 1", LOSS, 24}, {"8/8/8/8/4p3/4k3/8/4K3 b - - 0 1", WIN, 21},
    {"8/8/8/8/8/4k3/4P3/4K3 w - - 0 1", DRAW, 0},  {"8/8/8/8/8/4k3/4P3/4K3 b - - 0 1", DRAW, 0},
};

int trueScore(const Case& c, int ply, int draw) {
  return c.outcome == DRAW ? draw : c.outcome == WIN ? mateIn(ply + c.plies) : matedIn(ply + c.plies);
}

TEST(Tables, ProbesAndSearchScoreTheDistanceToMate) {
  NEED_TABLES();
  OpenTables tables(tablesDir);
  constexpr int DRAW = 40;
  for (const Case& c : cases) {
    Game& game = gameFromFen(c.fen);
    const int m = probeOf(game);
    ASSERT_NE(m, TB_NO_VALUE) << c.fen;
    for (int ply : {1, 2, 7}) EXPECT_EQ(tablebaseResult(m, ply, DRAW), trueScore(c, ply, DRAW)) << c.fen << " " << ply;
    // The root is never probed: the score comes from its children's probes.
    engineState.drawScore.store(DRAW);
    EXPECT_EQ(searchToDepth(game, 3).score, trueScore(c, 0, DRAW)) << c.fen;
    engineState.drawScore.store(0);
  }
  // The stored values at their ends: mate in one, mated now.
  EXPECT_EQ(probeOf(gameFromFen("k7/7Q/1K6/8/8/8/8/8 w - - 0 1")), 32640 + 126);
  Game& mated = testGameAt("k7/1Q6/1K6/8/8/8/8/8 b - - 0 1");
  EXPECT_EQ(probeOf(mated), -32640 - 126);
  EXPECT_EQ(tablebaseResult(-32640 - 126, 5, 0), matedIn(5));
}

TEST(Tables, EndingsWithoutAFileAreUnknownAndTheSearchGoesOn) {
  NEED_TABLES();
  OpenTables tables(tablesDir);
  Game& game = gameFromFen("k7/8/8/8/8/8/8/1N2K2N w - - 0 1");  // two knights
  EXPECT_EQ(probeOf(game), TB_NO_VALUE);
  const SearchResult r = searchToDepth(game, 4);
  EXPECT_EQ(r.depthReached, 4);
  EXPECT_NE(r.move, 0u);
  EXPECT_LT(std::abs(r.score), SCORE_MATE_BOUND);
}

TEST(Tables, CacheSizes) {
  NEED_TABLES();
  struct CacheCase {
    const char* line;  // configuration line, "" for none
    long bytes;
  };
  const CacheCase cacheCases[] = {{"", 1048576}, {"TB_CACHE_SIZE=1", 1048576}, {"TB_CACHE_SIZE=100", 67108864}};
  for (const CacheCase& c : cacheCases) {
    resetConfiguration();
    parseConfigurationLine(c.line);
    initConfiguredTablebases();
    EXPECT_EQ(tableCacheBytes(), c.bytes) << c.line;
    closeTablebases();
    tablebasesReady = 0;
  }
  resetConfiguration();
}

TEST(Tables, DirectoryListsTakeEverySeparator) {
  NEED_TABLES();
  for (const char* separator : {",", ";", ":"}) {
    OpenTables tables(std::string("/no/such/dir") + separator + separator + tablesDir);
    EXPECT_NE(probeOf(gameFromFen("4k3/8/8/8/8/8/8/R3K3 w - - 0 1")), TB_NO_VALUE) << separator;
  }
}

// A directory that does not exist, an empty one, lists of 2000 characters and cut
// table files: nothing is probed.
TEST(Tables, BadDirectoriesAndFilesLeaveProbesUnknown) {
  NEED_TABLES();
  TempDir empty, cut, zero;
  const std::string whole = readFile(tablesDir + "/krk.gtb.cp4");
  ASSERT_GT(whole.size(), 100u);
  cut.write("krk.gtb.cp4", whole.substr(0, whole.size() / 2));
  zero.write("krk.gtb.cp4", "");
  std::string manyDirs;
  while (manyDirs.size() < 2000) manyDirs += "/no/such/dir:";
  const std::string lists[] = {"/no/such/dir", empty.path, std::string(2000, 'd'),    manyDirs,
                               cut.path,       zero.path,  cut.path + ":" + tablesDir};
  for (const std::string& list : lists) {
    OpenTables tables(list);
    EXPECT_EQ(probeOf(gameFromFen("4k3/8/8/8/8/8/8/R3K3 w - - 0 1")), TB_NO_VALUE) << list.substr(0, 80);
    EXPECT_EQ(probeOf(gameFromFen("4k3/8/8/8/8/8/8/R3K3 b - - 0 1")), TB_NO_VALUE) << list.substr(0, 80);
  }
}

}  // namespace
