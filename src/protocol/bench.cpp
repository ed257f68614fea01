#include "protocol/bench.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "board/shared_flags.h"
#include "files/setup.h"
#include "game/game.h"
#include "game/thinking.h"
#include "search/bench_positions.h"
#include "search/driver.h"
#include "search/search_state.h"
#include "search/search_style.h"
#include "search/ttable.h"

int benchStyle(Game& game, const BenchSettings& settings, BenchTotals* totals) {
  uint64_t totalNodes = 0;
  double totalSeconds = 0;
  int index = 0;
  for (const char* fen : benchPositions) {
    if (settings.positions > 0 && index == settings.positions) break;
    ++index;
    newGame(game);
    if (setupFromFen(game, fen) != 0 || game.resultState != 0) {
      fprintf(stderr, "quillon-bench: position %d refused: %s\n", index, fen);
      return 1;
    }
    clearTranspositionTable();
    game.targetTime = game.maxTime = settings.moveTimeMs > 0 ? settings.moveTimeMs : NO_TIME_LIMIT;
    game.depthLimit = settings.moveTimeMs > 0 ? MAX_PLY : settings.depth;
    game.ponderMove = game.ponderReply = 0;
    engineState.stopRequest.store(0);
    const auto start = std::chrono::steady_clock::now();
    think(game);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const uint64_t nodes = searchedNodes();
    totalNodes += nodes;
    totalSeconds += seconds;
    printf("%2d  nodes %10llu  time %7.3f s  nps %9.0f  %s\n", index, static_cast<unsigned long long>(nodes), seconds,
           seconds > 0 ? double(nodes) / seconds : 0.0, fen);
  }
  engineState.stopRequest.store(0);
  if (totals) {
    totals->nodes += totalNodes;
    totals->seconds += totalSeconds;
  }
  printf("total time %.3f s\n", totalSeconds);
  printf("total nodes %llu\n", static_cast<unsigned long long>(totalNodes));
  printf("nodes per second %.0f\n", totalSeconds > 0 ? double(totalNodes) / totalSeconds : 0.0);
  return 0;
}

int runBenchCommand(Game& game, int argc, char** argv) {
  BenchSettings settings;
  if (argc > 2) {
    char* end = nullptr;
    const long depth = strtol(argv[2], &end, 10);
    if (end == argv[2] || *end != '\0' || depth < 1 || depth > 30) {
      fprintf(stderr, "usage: quillon bench [DEPTH]  (DEPTH 1 to 30)\n");
      return 2;
    }
    settings.depth = int(depth);
  }
  if (allocateTables(0) < 0) {
    fprintf(stderr, "quillon bench: cannot allocate the tables\n");
    return 1;
  }
  engineState.postThinking.store(0);
  printf("search %s\n", searchStyleName(searchStyle.load()));
  BenchTotals totals;
  if (benchStyle(game, settings, &totals) != 0) return 1;
  printf("%llu nodes %llu nps\n", static_cast<unsigned long long>(totals.nodes),
         static_cast<unsigned long long>(totals.seconds > 0 ? double(totals.nodes) / totals.seconds : 0.0));
  fflush(stdout);
  return 0;
}
