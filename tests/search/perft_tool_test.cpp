// quillon-perft agrees with itself: the game generator and the search's own
// generator (with the from-scratch check) give the same counts.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace {

std::string lastLine(const std::string& command) {
  FILE* p = popen(command.c_str(), "r");
  if (!p) return "";
  char buf[256];
  std::string last;
  while (fgets(buf, sizeof buf, p)) last = buf;
  pclose(p);
  return last;
}

TEST(PerftTool, SearchModeAgreesWithTheGameGenerator) {
  const char* const positions[] = {
      "",
      "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
      "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1",
  };
  for (const char* fen : positions) {
    const std::string game = lastLine(std::string(QUILLON_PERFT_EXE) + " 3 " + fen + " 2>/dev/null");
    const std::string search = lastLine(std::string(QUILLON_PERFT_EXE) + " --search-check 3 " + fen + " 2>/dev/null");
    EXPECT_FALSE(game.empty()) << fen;
    EXPECT_EQ(game, search) << fen;
  }
}

}  // namespace
