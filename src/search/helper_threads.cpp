#include "search/helper_threads.h"

#include <atomic>
#include <cstring>
#include <new>

#include "board/shared_flags.h"
#include "eval/pawn_cache.h"
#include "platform/clock.h"
#include "platform/thread.h"
#include "search/line_repetition.h"
#include "search/pv.h"
#include "search/root_search.h"
#include "search/search_node.h"
#include "search/search_state.h"
#include "search/search_thread.h"

namespace {

// Odd helpers search one ply deeper than the iteration they are at, so that the threads
// spread over two depths and fill the table ahead of the main thread.
constexpr int ODD_HELPER_EXTRA_DEPTH = 1;
constexpr size_t CACHE_LINE = 64;

// One helper thread and what it owns between searches; its node counter is read by the
// front end's display while it searches.
struct alignas(CACHE_LINE) Helper {
  Worker worker;
  alignas(CACHE_LINE) std::atomic<uint64_t> nodes{0};
  int number = 0;                  // 1.. : the main thread is 0
  SearchThread* search = nullptr;  // its record, allocated when the thread count first covers it
  PawnCache pawns{nullptr, 0};
  uint32_t pawnClears = 0;  // pawnCacheClears when its cache was last cleared
  // The search of one root; in static storage, as the long jump out of the nodes leaves
  // the iteration's frame.
  Position position;
  Move rootMoves[MOVE_LIST_SIZE];
  int depth = 0;
};
Helper helpers[MAX_SEARCH_THREADS - 1];

std::atomic<int> threadCount{1};
// The root the helpers search; written by the main search thread before it starts them
// and left alone until they are parked again.
struct HelperRoot {
  HelperStart start;  // its pointers are the main search's: the copies below are read instead
  Position position;
  Move rootMoves[MOVE_LIST_SIZE];
  RepetitionTable repetition;
};
HelperRoot helperRoot;
int runningHelpers = 0;              // started by the search in progress; main search thread
std::atomic<int> countedHelpers{0};  // whose nodes the last search counts

bool stopSeen() {
  return helpersStop.load(std::memory_order_relaxed) != 0 ||
         engineState.stopRequest.load(std::memory_order_relaxed) != 0;
}

// The root moves of one iteration of the helper, left by the long jump at any point.
__attribute__((noinline)) void helperRootMoves(Helper& h) {
  SearchThread& t = *h.search;
  const int d = h.depth, side = helperRoot.start.setup.rootSide;
  Move* const list = h.rootMoves;
  startIteration(t.state, h.position, list, d);
  int best = -SCORE_INFINITE;
  for (int i = 0; list[i] != 0; ++i) {
    if (isIllegalEntry(list[i])) continue;
    const Move m = moveCode(list[i]);
    int v;
    if (best == -SCORE_INFINITE) {
      v = -searchRootMove(t, side, m, PV_FLAG, d - 1, -SCORE_INFINITE, SCORE_INFINITE, h.position);
    } else {
      v = -searchRootMove(t, side, m, 0, d - 1, -best - 1, -best, h.position);
      if (v > best) v = -searchRootMove(t, side, m, PV_FLAG, d - 1, -SCORE_INFINITE, -best, h.position);
    }
    list[i] = withScore(list[i], v);
    if (v > best) best = v;
  }
}

// The jump target of a helper's iteration: a frame without locals. False when it was stopped.
__attribute__((noinline)) bool helperIteration(Helper& h) {
  if (setjmp(h.search->state.abortJump) != 0) return false;
  helperRootMoves(h);
  return true;
}

// The helper's own cache, sized like the main one and cleared with it.
void preparePawnCache(Helper& h) {
  const uint32_t clears = pawnCacheClears.load();
  if (pawnCache.entry == nullptr) {
    releaseOwnPawnCache(h.pawns);
  } else if (h.pawns.entry == nullptr || h.pawns.mask != pawnCache.mask) {
    allocateOwnPawnCache(h.pawns, pawnCache.mask + 1);
  } else if (h.pawnClears != clears) {
    clearOwnPawnCache(h.pawns);
  }
  h.pawnClears = clears;
  h.search->pawns.cache = &h.pawns;
}

void* helperMain(void* arg) {
  Helper& h = *static_cast<Helper*>(arg);
  SearchThread& t = *h.search;
  const HelperStart& start = helperRoot.start;
  t.nodeCounter = &h.nodes;
  t.state.helper = true;
  preparePawnCache(h);
  ensurePVChains(t.pv);
  memcpy(&t.repetition, &helperRoot.repetition, sizeof t.repetition);
  h.position = helperRoot.position;
  memcpy(h.rootMoves, helperRoot.rootMoves, sizeof h.rootMoves);
  // The main search's set-up; its node limit and its first-move wait are the main thread's.
  SearchSetup setup = start.setup;
  setup.nodeLimit = 0;
  setup.countsNodes = false;
  setup.awaitingFirstMove = false;
  startSearchOn(t, setup);
  t.state.softLimit = t.state.hardLimit = NO_TIME_LIMIT;
  t.state.limitOrigin = clockMs();
  const int extra = (h.number & 1) ? ODD_HELPER_EXTRA_DEPTH : 0;
  for (int d = start.startDepth; d < start.maxIterations && !stopSeen(); ++d) {
    h.depth = d + extra;
    if (!helperIteration(h)) break;
    sortRootMoves(h.rootMoves);
  }
  return nullptr;
}

}  // namespace

void setSearchThreads(int count) {
  if (count < 1) count = 1;
  if (count > MAX_SEARCH_THREADS) count = MAX_SEARCH_THREADS;
  // A search may be running (cores comes when it likes): it reads only the records of the
  // helpers it started, and the count once the new records are in place.
  int records = 0;
  for (; records < count - 1; ++records) {
    Helper& h = helpers[records];
    if (h.search == nullptr) h.search = new (std::nothrow) SearchThread;
    if (h.search == nullptr) break;
  }
  threadCount.store(records + 1);
  // Only the workers' own lock is touched.
  for (int i = 0; i < records; ++i) startWorker(helpers[i].worker);
}

int searchThreads() { return threadCount.load(); }

void startHelpers(const HelperStart& start) {
  runningHelpers = 0;
  countedHelpers.store(0);
  const int count = threadCount.load() - 1;
  if (count <= 0) return;
  helperRoot.start = start;
  helperRoot.position = *start.position;
  int n = 0;
  for (; start.rootMoves[n] != 0 && n < MOVE_LIST_SIZE - 1; ++n) helperRoot.rootMoves[n] = start.rootMoves[n];
  helperRoot.rootMoves[n] = 0;
  memcpy(&helperRoot.repetition, &start.main->repetition, sizeof helperRoot.repetition);
  helpersStop.store(0);
  for (int i = 0; i < count; ++i) {
    Helper& h = helpers[i];
    h.number = i + 1;
    h.nodes.store(0, std::memory_order_relaxed);
    if (!runOnWorker(h.worker, helperMain, &h)) break;
    runningHelpers = i + 1;
  }
  countedHelpers.store(runningHelpers);
}

void stopHelpers() {
  if (runningHelpers == 0) return;
  helpersStop.store(1);
  for (int i = 0; i < runningHelpers; ++i) waitForWorker(helpers[i].worker);
  helpersStop.store(0);
  runningHelpers = 0;
}

void forgetHelperNodes() { countedHelpers.store(0); }

uint64_t searchedNodes() {
  uint64_t n = searchDisplay.nodeCount.load(std::memory_order_relaxed);
  const int count = countedHelpers.load(std::memory_order_relaxed);
  for (int i = 0; i < count; ++i) n += helpers[i].nodes.load(std::memory_order_relaxed);
  return n;
}
