// quillon-perft: per-move lines, the total last, status 2 for bad arguments.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/engine_process.h"

namespace {

struct ToolRun {
  int status;
  std::vector<std::string> lines;
};

ToolRun perftTool(const std::vector<std::string>& args) {
  EngineProcess e;
  ToolRun run{-1, {}};
  if (!startEngine(e, QUILLON_PERFT_EXE, "quillon-perft", args, makeTempDir())) return run;
  std::string line;
  while (readLine(e, line, 60000)) run.lines.push_back(line);
  run.status = closeAndWait(e);
  removeWorkDir(e);
  return run;
}

}  // namespace

TEST(PerftTool, PrintsRootMovesAndTotal) {
  const ToolRun start = perftTool({"2"});
  EXPECT_EQ(start.status, 0);
  ASSERT_EQ(start.lines.size(), 21u);
  EXPECT_EQ(start.lines.front(), "b1c3: 20");
  EXPECT_EQ(start.lines.back(), "400");
  const ToolRun kiwi = perftTool({"3", "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R", "w", "KQkq", "-"});
  EXPECT_EQ(kiwi.status, 0);
  ASSERT_FALSE(kiwi.lines.empty());
  EXPECT_EQ(kiwi.lines.back(), "97862");
}

TEST(PerftTool, BadArgumentsExitWithStatusTwo) {
  const std::vector<std::vector<std::string>> cases = {
      {}, {"0"}, {"x"}, {"3x"}, {"-1"}, {"2", "8/8/8"}, {"2", "4k3/8/8/8/8/8/8/4K2r b - -"}};
  for (const auto& args : cases) EXPECT_EQ(perftTool(args).status, 2) << (args.empty() ? "" : args[0]);
}
