// The parallel search in process: helpers count their nodes and leave the main thread's
// move legal and right, a stop reaches every thread, and the thread count is clamped (the
// thread sanitizer build runs these too).
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "board/move_text.h"
#include "search/helper_threads.h"
#include "search/search_state.h"
#include "search_fixture.h"

namespace {

constexpr int HELPED_THREADS = 4;

// Sets the thread count for one test and puts one thread back after it.
struct Threads {
  explicit Threads(int n) { setSearchThreads(n); }
  ~Threads() { setSearchThreads(1); }
};

TEST(ParallelSearch, HelpersCountTheirNodesAndTheMoveStaysRight) {
  Threads threads(HELPED_THREADS);
  struct Case {
    const char* fen;
    const char* best;  // "" when any legal move will do
  };
  const Case cases[] = {
      {"6k1/5ppp/8/8/8/8/5PPP/3R2K1 w - - 0 1", "d1d8"},
      {"r1bqkbnr/1ppp1ppp/p1n5/1B2p3/4P3/5N2/PPPP1PPP/RNBQK2R w KQkq - 0 4", ""},
      {"8/7p/5k2/5p2/p1p2P2/Pr1pPK2/1P1R3P/8 b - - 0 1", ""},
  };
  uint64_t helperNodes = 0;
  for (const Case& c : cases) {
    Game& game = gameFromFen(c.fen);
    const SearchResult r = searchToDepth(game, 9);
    EXPECT_NE(legalGameMove(game, r.move), 0u) << c.fen;
    char text[8];
    coordinateText(r.move, text);
    if (c.best[0]) {
      EXPECT_STREQ(text, c.best) << c.fen;
    }
    helperNodes += searchedNodes() - searchDisplay.nodeCount.load();
  }
  // A mate in one ends before the helpers get far; the longer searches count theirs.
  EXPECT_GT(helperNodes, 0u);
  // One thread again: only the main thread's nodes.
  setSearchThreads(1);
  searchToDepth(gameFromFen(cases[1].fen), 5);
  EXPECT_EQ(searchedNodes(), searchDisplay.nodeCount.load());
}

TEST(ParallelSearch, ThreadCountIsClamped) {
  const int cases[][2] = {{0, 1}, {-3, 1}, {1, 1}, {4, 4}, {64, 64}, {65, 64}, {1000, 64}};
  for (const auto& c : cases) {
    setSearchThreads(c[0]);
    EXPECT_EQ(searchThreads(), c[1]) << c[0];
  }
  setSearchThreads(1);
}

// Searches without limits on another thread, stopped after a moment: every search of a burst
// ends soon after its stop, helpers and all.
TEST(ParallelSearch, AStopEndsEveryThread) {
  Threads threads(HELPED_THREADS);
  Game& game = gameFromFen("r1bq1rk1/pp2bppp/2n1pn2/3p4/2PP4/2N1PN2/PP2BPPP/R2QKB1R w KQ - 0 8");
  for (int burst = 0; burst < 6; ++burst) {
    SearchResult r{};
    searchDisplay.nodeCount.store(0);
    std::thread search([&] { r = searchToDepth(game, MAX_PLY); });
    // Nodes counted: the search has cleared any earlier stop and runs.
    while (searchDisplay.nodeCount.load() == 0) std::this_thread::yield();
    std::this_thread::sleep_for(std::chrono::milliseconds(10 * burst));
    const auto stop = std::chrono::steady_clock::now();
    engineState.stopRequest.store(1);
    search.join();
    EXPECT_LT(std::chrono::steady_clock::now() - stop, std::chrono::seconds(5)) << burst;
    EXPECT_NE(legalGameMove(game, r.move), 0u) << burst;
  }
}

}  // namespace
