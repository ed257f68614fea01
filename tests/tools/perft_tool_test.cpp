// quillon-perft: per-move lines, the total last, status 2 for bad arguments, and the
// search's own generator (with the from-scratch check) agreeing with the game generator.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "support/engine_process.h"

namespace {

struct ToolRun {
  int status;
  std::vector<std::string> lines;
};

// Each run gets its own directory, removed on return, and an empty standard input. Splitting the
// output drops the newlines, so the total is the last element.
ToolRun perftTool(const std::vector<std::string>& args) {
  const TempDir dir;
  const RunResult r = runToCompletion(QUILLON_PERFT_EXE, "quillon-perft", args, dir.path, "");
  ToolRun run{r.status, {}};
  std::istringstream out(r.out);
  for (std::string line; std::getline(out, line);) run.lines.push_back(line);
  return run;
}

}  // namespace

TEST(PerftTool, PrintsRootMovesAndTotal) {
  const ToolRun start = perftTool({"2"});
  EXPECT_EQ(start.status, 0);
  // Twenty root moves and the total make 21 lines; each root move has 20 replies, hence 20 * 20 =
  // 400.
  ASSERT_EQ(start.lines.size(), 21u);
  EXPECT_EQ(start.lines.front(), "b1c3: 20");
  EXPECT_EQ(start.lines.back(), "400");
  // The FEN goes in as separate arguments, here without the two move counters.
  const ToolRun kiwi = perftTool({"3", "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R", "w", "KQkq", "-"});
  EXPECT_EQ(kiwi.status, 0);
  // back() on an empty vector is undefined, so the test must stop here.
  ASSERT_FALSE(kiwi.lines.empty());
  EXPECT_EQ(kiwi.lines.back(), "97862");
}

TEST(PerftTool, BadArgumentsExitWithStatusTwo) {
  // These cover a missing, zero, non-numeric, half-numeric and negative depth, then a board of
  // three ranks. In the last, Black is to move while the rook on h1 already attacks the king on
  // e1.
  const std::vector<std::vector<std::string>> cases = {
      {}, {"0"}, {"x"}, {"3x"}, {"-1"}, {"2", "8/8/8"}, {"2", "4k3/8/8/8/8/8/8/4K2r b - -"}};
  for (const auto& args : cases) EXPECT_EQ(perftTool(args).status, 2) << (args.empty() ? "" : args[0]);
}

TEST(PerftTool, SearchModeAgreesWithTheGameGenerator) {
  const std::vector<std::vector<std::string>> positions = {
      {},
      {"r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R", "w", "KQkq", "-", "0", "1"},
      {"8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8", "w", "-", "-", "0", "1"},
  };
  for (const std::vector<std::string>& fen : positions) {
    std::vector<std::string> gameArgs{"3"}, searchArgs{"--search-check", "3"};
    gameArgs.insert(gameArgs.end(), fen.begin(), fen.end());
    searchArgs.insert(searchArgs.end(), fen.begin(), fen.end());
    const ToolRun game = perftTool(gameArgs), search = perftTool(searchArgs);
    const std::string where = fen.empty() ? "start" : fen[0];
    EXPECT_EQ(game.status, 0) << where;
    EXPECT_EQ(search.status, 0) << where;
    ASSERT_FALSE(game.lines.empty()) << where;
    ASSERT_FALSE(search.lines.empty()) << where;
    EXPECT_EQ(search.lines.front(), "mismatches 0") << where;
    // Only the totals are compared, because the search run puts its mismatch line first.
    EXPECT_EQ(game.lines.back(), search.lines.back()) << where;
  }
}
