// quillon-bench [--search STYLE] [--eval EVALUATION] [--threads LIST] [--movetime MS]
// [--positions N] [DEPTH]: searches a fixed list of positions, each to DEPTH with a fresh
// table, and prints nodes, time and nodes per second per position and in total, then the pawn
// cache's probes and hits over the run. Without --search it runs both styles, classic first,
// each with its own totals; the selective style runs with the hand-written evaluation and then
// with the network unless --eval names one (the classic style always evaluates by hand). What
// one run leaves (the ordering's history, the pawn cache) carries over to the next, as from one
// search to the next in a game, so a run's nodes depend on the runs before it in the process.
// With one thread (the default) the node counts depend only on the binary, never on the clock.
// --threads 1,2,4,8 runs the bench once per thread count, the nodes summed over
// the threads; --movetime searches each position for that long instead of to a depth, for
// speed figures; --positions takes only the first N positions (the first is the start).
#include "protocol/bench.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "board/shared_flags.h"
#include "eval/pawn_cache.h"
#include "game/game.h"
#include "game/thinking.h"
#include "search/bench_positions.h"
#include "search/driver.h"
#include "search/helper_threads.h"
#include "search/search_style.h"
#include "search/search_thread.h"
#include "search/ttable.h"

namespace {

constexpr int MAX_THREAD_COUNTS = 8;       // thread counts one run takes
constexpr int MAX_MOVE_TIME_MS = 3600000;  // an hour a position

int usage() {
  fprintf(stderr,
          "usage: quillon-bench [--search classic|selective] [--eval network|handwritten] [--threads N[,N...]] "
          "[--movetime MS] [--positions N] [DEPTH]  (DEPTH 1 to 30)\n");
  return 2;
}

// A number of the command line within [low, high]; false when it is none.
bool readBounded(const char* text, long low, long high, long* value) {
  char* end = nullptr;
  const long v = strtol(text, &end, 10);
  if (end == text || *end != '\0' || v < low || v > high) return false;
  *value = v;
  return true;
}

// "1,2,4,8": up to MAX_THREAD_COUNTS counts of 1..MAX_SEARCH_THREADS; the number read, 0 when malformed.
int readThreadCounts(const char* text, int* counts) {
  int n = 0;
  char item[16];
  for (const char* p = text; *p != '\0';) {
    const size_t length = strcspn(p, ",");
    long v = 0;
    if (n == MAX_THREAD_COUNTS || length == 0 || length >= sizeof item) return 0;
    memcpy(item, p, length);
    item[length] = '\0';
    if (!readBounded(item, 1, MAX_SEARCH_THREADS, &v)) return 0;
    counts[n++] = int(v);
    p += length;
    if (*p == ',') ++p;
  }
  return n;
}

}  // namespace

int main(int argc, char** argv) {
  BenchSettings settings;
  settings.positions = BENCH_POSITION_COUNT;
  int style = -1;       // both
  int evaluation = -1;  // both, for the selective style
  int threadCounts[MAX_THREAD_COUNTS] = {1};
  int threadCountsGiven = 1;
  for (int i = 1; i < argc; ++i) {
    const bool hasValue = i + 1 < argc;
    long v = 0;
    if (strcmp(argv[i], "--search") == 0) {
      if (!hasValue || !parseSearchStyle(argv[++i], &style)) return usage();
    } else if (strcmp(argv[i], "--eval") == 0) {
      if (!hasValue || !parseEvaluation(argv[++i], &evaluation)) return usage();
    } else if (strcmp(argv[i], "--threads") == 0) {
      if (!hasValue || (threadCountsGiven = readThreadCounts(argv[++i], threadCounts)) == 0) return usage();
    } else if (strcmp(argv[i], "--movetime") == 0) {
      if (!hasValue || !readBounded(argv[++i], 1, MAX_MOVE_TIME_MS, &v)) return usage();
      settings.moveTimeMs = v;
    } else if (strcmp(argv[i], "--positions") == 0) {
      if (!hasValue || !readBounded(argv[++i], 1, BENCH_POSITION_COUNT, &v)) return usage();
      settings.positions = int(v);
    } else {
      if (!readBounded(argv[i], 1, 30, &v)) return usage();
      settings.depth = int(v);
    }
  }
  static Game game;
  initGame(game);
  if (allocateTables(0) < 0) {
    fprintf(stderr, "quillon-bench: cannot allocate the tables\n");
    return 1;
  }
  engineState.postThinking.store(0);
  for (int t = 0; t < threadCountsGiven; ++t) {
    setSearchThreads(threadCounts[t]);
    if (threadCountsGiven > 1 || threadCounts[0] > 1) printf("threads %d\n", threadCounts[t]);
    for (int s = SEARCH_CLASSIC; s <= SEARCH_SELECTIVE; ++s) {
      if (style >= 0 && s != style) continue;
      searchStyle.store(s);
      for (const int e : {EVALUATION_HANDWRITTEN, EVALUATION_NETWORK}) {
        if (s == SEARCH_CLASSIC ? e != EVALUATION_HANDWRITTEN : evaluation >= 0 && e != evaluation) continue;
        evaluationChoice.store(e);
        const bool bothEvaluations = s == SEARCH_SELECTIVE && evaluation < 0;
        if (bothEvaluations) printf("search %s (%s)\n", searchStyleName(s), evaluationName(e));
        else if (style < 0) printf("search %s\n", searchStyleName(s));
        if (benchStyle(game, settings) != 0) return 1;
      }
    }
  }
  const PawnCacheCounters& pawns = mainSearch.pawns.counters;
  printf("pawn cache probes %llu hits %llu (%.1f%%)\n", static_cast<unsigned long long>(pawns.probes),
         static_cast<unsigned long long>(pawns.hits),
         pawns.probes > 0 ? 100.0 * double(pawns.hits) / double(pawns.probes) : 0.0);
  destroyGame(game);
  return 0;
}
