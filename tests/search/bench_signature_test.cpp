// The bench signature: the node totals of the bench positions at a small fixed depth, in the
// classic style, the selective style with the hand-written evaluation and the selective style
// with the network. Any change to the nodes a search visits moves a total; an intended change
// updates the figures below in the same commit. Each run starts from empty ordering tables,
// as in a fresh process, so a total equals what `quillon-bench --search STYLE --eval EVAL 5`
// prints for that run alone.
#include <gtest/gtest.h>

#include <cstring>

#include "board/shared_flags.h"
#include "files/setup.h"
#include "game/thinking.h"
#include "search/bench_positions.h"
#include "search/helper_threads.h"
#include "search/search_state.h"
#include "search/search_style.h"
#include "search/search_thread.h"
#include "search/ttable.h"
#include "support/test_game.h"

namespace {

constexpr int SIGNATURE_DEPTH = 5;
constexpr uint64_t CLASSIC_NODES = 1860414;
constexpr uint64_t SELECTIVE_HANDWRITTEN_NODES = 171449;
// Changes with the built-in network (nets/).
constexpr uint64_t SELECTIVE_NETWORK_NODES = 167528;

// The bench's loop: every position searched to the depth with a fresh table, the nodes summed.
uint64_t benchNodes(int style, int evaluation) {
  searchStyle.store(style);
  evaluationChoice.store(evaluation);
  memset(&mainSearch.ordering, 0, sizeof mainSearch.ordering);
  uint64_t total = 0;
  for (const char* fen : benchPositions) {
    Game& game = testGame();
    EXPECT_EQ(setupFromFen(game, fen), 0) << fen;
    clearTranspositionTable();
    game.targetTime = game.maxTime = NO_TIME_LIMIT;
    game.depthLimit = SIGNATURE_DEPTH;
    game.ponderMove = game.ponderReply = 0;
    engineState.stopRequest.store(0);
    think(game);
    total += searchedNodes();
  }
  engineState.stopRequest.store(0);
  return total;
}

}  // namespace

TEST(BenchSignature, NodeTotalsOfTheThreeSearchesAreThePinnedOnes) {
  ASSERT_GT(allocateTables(0), 0);
  setSearchThreads(1);
  engineState.postThinking.store(0);
  const int style = searchStyle.load(), evaluation = evaluationChoice.load();
  const uint64_t classic = benchNodes(SEARCH_CLASSIC, EVALUATION_HANDWRITTEN);
  const uint64_t handwritten = benchNodes(SEARCH_SELECTIVE, EVALUATION_HANDWRITTEN);
  const uint64_t network = benchNodes(SEARCH_SELECTIVE, EVALUATION_NETWORK);
  searchStyle.store(style);
  evaluationChoice.store(evaluation);
  const bool same =
      classic == CLASSIC_NODES && handwritten == SELECTIVE_HANDWRITTEN_NODES && network == SELECTIVE_NETWORK_NODES;
  EXPECT_TRUE(same) << "depth " << SIGNATURE_DEPTH << " totals: classic " << classic << ", selective (handwritten) "
                    << handwritten << ", selective (network) " << network << "; pinned " << CLASSIC_NODES << ", "
                    << SELECTIVE_HANDWRITTEN_NODES << ", " << SELECTIVE_NETWORK_NODES;
}
