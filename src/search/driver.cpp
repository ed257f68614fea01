#include "search/driver.h"

#include <cstdio>
#include <cstring>

#include "board/hashkeys.h"
#include "board/move_text.h"
#include "board/shared_flags.h"
#include "eval/draw_value.h"
#include "eval/prepare.h"
#include "platform/clock.h"
#include "search/helper_threads.h"
#include "search/pv.h"
#include "search/pv_text.h"
#include "search/search_node.h"
#include "search/search_style.h"
#include "search/search_thread.h"
#include "search/strength.h"
#include "search/ttable.h"

namespace {

BookProbe bookProbe = nullptr;              // set at start-up, read by the search thread
ThinkingPrinter thinkingPrinter = nullptr;  // set at start-up, read by the search thread

constexpr unsigned BOOK_LINE_CENTISECONDS = 100;  // the book's thinking line shows one second

// Short name for the driver's own use of the display record; the functions below name their
// thread's state record's parts locally.
SearchDisplay& display = searchDisplay;

// Legal entries of a root list from index `from` on: what the status line counts.
int legalEntries(const Move* list, int from) {
  int n = 0;
  for (const Move* e = list + from; *e != 0; ++e)
    if (!isIllegalEntry(*e)) ++n;
  return n;
}

unsigned centisecondsSinceStart() { return elapsedSince(display.searchStartTime.load(std::memory_order_relaxed)) / 10; }

// The draw score the front end set, within the bounds the search takes.
int boundedDrawScore() {
  const int ds = engineState.drawScore.load(std::memory_order_relaxed);
  return ds > DRAW_SCORE_BOUND ? DRAW_SCORE_BOUND : ds < -DRAW_SCORE_BOUND ? -DRAW_SCORE_BOUND : ds;
}

void thinkingLine(int depth, int score, int bound = 0) {
  printThinking(depth, score, centisecondsSinceStart(), 0, 0, bound);
}

// An iteration that lost at most this much against the last one may end the search.
constexpr int SCORE_DROP_TOLERATED = 132;
// An easy move is played once an iteration deeper than this is done (the selective style
// reaches its depth in a fraction of the time).
constexpr int EASY_MOVE_DEPTH = 7;
constexpr int SELECTIVE_EASY_MOVE_DEPTH = 12;

int shouldStopIterating(const SearchState& state, int drop, int depth) {
  const IterationStats& stats = state.stats;
  if (engineState.stopRequest.load(std::memory_order_relaxed)) return 1;
  if (state.softTimeUp && drop >= -SCORE_DROP_TOLERATED && stats.changes <= 2) return 1;
  const int easyDepth = state.selective ? SELECTIVE_EASY_MOVE_DEPTH : EASY_MOVE_DEPTH;
  if (stats.completed && stats.easyMove && stats.totalChanges == 0 && depth > easyDepth) return 1;
  if (state.softTimeUp) return 0;
  if (stats.completed && drop >= -SCORE_DROP_TOLERATED) return state.softLimit < stats.firstMoveTime * 3 / 2 ? 1 : 0;
  return 0;
}

int firstLegalIndex(const Move* list) {
  int i = 0;
  while (list[i] != 0 && isIllegalEntry(list[i])) ++i;
  return i;
}

// Selective style: each failed aspiration search widens the window by this factor.
constexpr int ASPIRATION_GROWTH = 2;

// The root moves of an iteration, left by the long jump at any point.
__attribute__((noinline)) void searchIterationMoves(SearchThread& t) {
  SearchRun& run = t.state.run;
  IterationStats& stats = t.state.stats;
  const int first = run.first, alpha = run.alpha, beta = run.beta;
  const int side = run.side, d = run.d, window = run.window, previousScore = run.previousScore;
  Move* const rootMoves = run.rootMoves;
  Position& position = *run.position;
  // First move.
  const Move m = moveCode(rootMoves[first]);
  reportRootMove(d, rootMoves, first);
  const int64_t t0 = searchClockReading(t.state);
  int s = -searchRootMove(t, side, m, PV_FLAG, d - 1, -beta, -alpha, position);
  stats.firstMoveTime = searchClockReading(t.state) - t0;
  if (s <= alpha || s >= beta) storePVInTable(side, position);
  if (t.state.selective) {
    // The window widens step by step on the side that failed, to the full range at a mate.
    int low = alpha, high = beta, delta = window;
    while ((s <= low && low > -SCORE_INFINITE) || (s >= high && high < SCORE_INFINITE)) {
      delta *= ASPIRATION_GROWTH;
      if (s <= low) low = isMateScore(s) || s - delta < -SCORE_INFINITE ? -SCORE_INFINITE : s - delta;
      else high = isMateScore(s) || s + delta > SCORE_INFINITE ? SCORE_INFINITE : s + delta;
      s = -searchRootMove(t, side, m, PV_FLAG, d - 1, -high, -low, position);
      if (s <= low || s >= high) storePVInTable(side, position);
    }
  } else if (s <= alpha) {
    s = -searchRootMove(t, side, m, PV_FLAG, d - 1, -alpha, SCORE_INFINITE, position);
  } else if (s >= beta) {
    s = -searchRootMove(t, side, m, PV_FLAG, d - 1, -SCORE_INFINITE, -beta, position);
  }

  run.iterationBest = s;
  display.bestScore.store(s, std::memory_order_relaxed);
  rootMoves[first] = withScore(rootMoves[first], s);
  publishPV(t.pv);
  storePVInTable(side, position);
  run.haveResult = 1;
  t.state.awaitingFirstMove = false;
  thinkingLine(d, s);
  bool stopIterating = shouldStopIterating(t.state, run.iterationBest - previousScore, d) != 0;

  // Later moves against a null window at the best score.
  if (!stopIterating && !engineState.stopRequest.load()) {
    for (int i = first + 1; rootMoves[i] != 0; ++i) {
      if (isIllegalEntry(rootMoves[i])) continue;
      const Move mi = moveCode(rootMoves[i]);
      display.currentRootMove.store(int(mi), std::memory_order_relaxed);
      display.rootMovesLeft.store(legalEntries(rootMoves, i + 1), std::memory_order_relaxed);
      reportRootMove(d, rootMoves, i);
      const int best = run.iterationBest;
      const int v = -searchRootMove(t, side, mi, 0, d - 1, -best - 1, -best, position);
      if (v > best) {
        display.bestScore.store(v, std::memory_order_relaxed);
        rootMoves[i] = withScore(rootMoves[i], v);
        publishPV(t.pv);
        storePVInTable(side, position);
        stats.changes += 1;
        stats.totalChanges += 1;
        // The null window proved only that the move beats the best: its score is a lower bound.
        thinkingLine(d, v, SCORE_IS_LOWER_BOUND);
        const int top = isMateScore(best) ? SCORE_INFINITE : best + window;
        int s2 = -searchRootMove(t, side, mi, PV_FLAG, d - 1, -top, -best, position);
        if (s2 >= top) {
          storePVInTable(side, position);
          s2 = -searchRootMove(t, side, mi, PV_FLAG, d - 1, -SCORE_INFINITE, -top, position);
        }
        if (!isMateScore(s2) && s2 == best) s2 = best + 1;
        run.iterationBest = s2;
        display.bestScore.store(s2, std::memory_order_relaxed);
        publishPV(t.pv);
        storePVInTable(side, position);
        rootMoves[i] = withScore(rootMoves[i], s2);
        thinkingLine(d, s2);
      }
      if (shouldStopIterating(t.state, run.iterationBest - previousScore, d)) {
        stopIterating = true;
        break;
      }
      if (engineState.stopRequest.load()) break;
    }
  }
  if (!stopIterating) stats.completed = 1;
}

void lineThinking(int depth, int score, int lineNumber) {
  printThinking(depth, score, centisecondsSinceStart(), 0, lineNumber);
}

// The jump target of an iteration: a frame without locals.
__attribute__((noinline)) void iterationJumpTarget(SearchThread& t) {
  if (setjmp(t.state.abortJump) != 0) return;
  if (multiLineSearch()) searchLinesIteration(t, LineSearchCalls{searchRootMove, lineThinking});
  else searchIterationMoves(t);
}

// One iteration of depth run.d over the root list; false when
// the list has no legal entry. Everything it changes after the jump target lives
// in the thread's record, so the long jump leaves nothing indeterminate.
bool runIteration(SearchThread& t) {
  SearchRun& run = t.state.run;
  IterationStats& stats = t.state.stats;
  const int d = run.d, window = run.window, previousScore = run.previousScore;
  Move* const rootMoves = run.rootMoves;
  Position& position = *run.position;
  // Window, scores and display counters of the iteration.
  stats.changes = 0;
  stats.completed = 0;
  const bool aspirate = previousScore != -SCORE_INFINITE;
  const int alpha = aspirate ? previousScore - window : -SCORE_INFINITE;
  const int beta = aspirate ? previousScore + window : SCORE_INFINITE;
  startIteration(t.state, position, rootMoves, d);
  const int first = firstLegalIndex(rootMoves);
  if (rootMoves[first] == 0) return false;
  display.iterationDepth.store(d, std::memory_order_relaxed);
  display.currentRootMove.store(int(moveCode(rootMoves[first])), std::memory_order_relaxed);
  display.rootMoveCount.store(legalEntries(rootMoves, 0), std::memory_order_relaxed);
  display.rootMovesLeft.store(legalEntries(rootMoves, first + 1), std::memory_order_relaxed);
  run.haveResult = 0;

  // A long jump out of the nodes lands here; the caller then sorts and decides.
  run.first = first;
  run.alpha = alpha;
  run.beta = beta;
  iterationJumpTarget(t);
  return true;
}

}  // namespace

int keepSingleLegalMove(Move* list) {
  int count = 0, last = -1;
  for (int i = 0; list[i] != 0; ++i) {
    if (isIllegalEntry(list[i])) continue;
    ++count;
    last = i;
  }
  if (last >= 0 && (count == 1 || isIllegalEntry(list[0]))) {
    const Move m = list[0];
    list[0] = list[last];
    list[last] = m;
  }
  return count == 1 ? 1 : 0;
}

// A move is easy when every other one scores at least this much worse in a one-ply search.
constexpr int EASY_MOVE_MARGIN = 2000;

int findEasyMove(SearchThread& t, int side, Move* list, Position& position) {
  resetRootScores(list);
  position.searchPly = 0;
  t.state.maxExtensionPly = 0;
  display.iterationDepth.store(0, std::memory_order_relaxed);
  if (setjmp(t.state.abortJump) == 0) {
    for (Move* e = list; *e != 0; ++e) {
      if (isIllegalEntry(*e)) continue;
      const int s = -searchRootMove(t, side, moveCode(*e), 0, 0, -SCORE_INFINITE, SCORE_INFINITE, position);
      *e = withScore(*e, s);
    }
  }
  sortRootMoves(list);
  const int first = moveScore(list[0]);
  for (int i = 1; list[i] != 0; ++i)
    if (!isIllegalEntry(list[i]) && moveScore(list[i]) >= first - EASY_MOVE_MARGIN) return 0;
  return 1;
}

namespace {

// The score of an xboard thinking line: centipawns, or 100000 + N for a mate in N moves and
// -100000 - N for being mated in N, as xboard and its clients read it.
constexpr int XBOARD_MATE_SCORE = 100000;

int xboardScore(int score) {
  if (!isMateScore(score)) return score / 4;
  const int plies = SCORE_MATE - (score > 0 ? score : -score);
  return score > 0 ? XBOARD_MATE_SCORE + (plies + 1) / 2 : -XBOARD_MATE_SCORE - plies / 2;
}

void printXboardThinking(const ThinkingReport& r) {
  char line[PV_TEXT_SIZE + 64];
  snprintf(line, sizeof line, "%d %3d %5u %7llu %s\n", r.depth, xboardScore(r.score), r.centiseconds,
           static_cast<unsigned long long>(r.nodes), r.pv);
  // One write per line, so that the command loop's replies never land inside it.
  fputs(line, stdout);
  fflush(stdout);
}

}  // namespace

void setThinkingPrinter(ThinkingPrinter printer) { thinkingPrinter = printer; }

namespace {

void printReport(int depth, int score, unsigned centiseconds, uint64_t startNodes, int lineNumber, int bound,
                 const char* pv) {
  ThinkingReport report{depth,
                        mainSearch.state.selDepth,
                        score,
                        centiseconds,
                        elapsedSince(display.searchStartTime.load(std::memory_order_relaxed)),
                        searchedNodes() - startNodes,
                        pv,
                        lineNumber};
  report.bound = bound;
  report.hashfull = tableUsePermille();
  report.tablebaseHits = display.tablebaseHits.load(std::memory_order_relaxed);
  (thinkingPrinter ? thinkingPrinter : printXboardThinking)(report);
}

}  // namespace

void printThinking(int depth, int score, unsigned centiseconds, uint64_t startNodes, int lineNumber, int bound) {
  if (!engineState.postThinking.load(std::memory_order_relaxed)) return;
  char pv[PV_TEXT_SIZE];
  pvText(pv, sizeof pv, mainSearch.state.predictedMove);
  printReport(depth, score, centiseconds, startNodes, lineNumber, bound, pv);
}

void printLastThinking(int depth, int score, Move played) {
  // A multi-line search's last lines are its last iteration's, each line once.
  if (!engineState.postThinking.load(std::memory_order_relaxed) || multiLineSearch()) return;
  char pv[PV_TEXT_SIZE], move[8];
  pvText(pv, sizeof pv, mainSearch.state.predictedMove);
  coordinateText(played, move);
  const size_t n = strlen(move);
  if (strncmp(pv, move, n) != 0 || (pv[n] != ' ' && pv[n] != '\0')) snprintf(pv, sizeof pv, "%s ", move);
  printReport(depth, score, centisecondsSinceStart(), 0, 0, 0, pv);
}

void printSearchStatus() {
  char move[8] = "";
  // Before the first root move is searched there is no move to name.
  const Move current = Move(display.currentRootMove.load(std::memory_order_relaxed));
  if (current != 0) coordinateText(current, move);
  printf("stat01: %d %llu %d %d %d%s%s\n",
         int(elapsedSince(display.searchStartTime.load(std::memory_order_relaxed)) / 10),
         static_cast<unsigned long long>(searchedNodes()), display.iterationDepth.load(std::memory_order_relaxed),
         display.rootMovesLeft.load(std::memory_order_relaxed), display.rootMoveCount.load(std::memory_order_relaxed),
         move[0] ? " " : "", move);
  fflush(stdout);
}

void setBookProbe(BookProbe probe) { bookProbe = probe; }

SearchOutcome searchPosition(const SearchRequest& request) {
  SearchThread& t = mainSearch;
  SearchRun& run = t.state.run;
  IterationStats& stats = t.state.stats;
  const int side = request.side, fresh = request.fresh;
  Move* const rootMoves = request.rootMoves;
  Position& position = *request.position;
  display.bestScore.store(SCORE_BOOK, std::memory_order_relaxed);
  display.nodeCount.store(0, std::memory_order_relaxed);
  display.tablebaseHits.store(0, std::memory_order_relaxed);
  forgetHelperNodes();
  display.searchStartTime.store(clockMs(), std::memory_order_relaxed);
  ensurePVChains(t.pv);
  t.state.predictedMove = moveCode(request.predictedMove);
  if (fresh) clearPV(t.pv);
  computeHashKeys(position);
  // Moves the user left out are passed over as illegal ones; the book cannot know them.
  const bool chosen = applyRootChoice(request.rootChoice, rootMoves, engineState.analyzeMode.load() == 0);

  // Opening book; a ponder search's root lies past the game's position, so it never asks.
  if (!chosen && bookProbe && request.predictedMove == 0 && bookProbe(rootMoves)) {
    display.bestScore.store(SCORE_BOOK, std::memory_order_relaxed);
    display.currentRootMove.store(int(moveCode(rootMoves[0])), std::memory_order_relaxed);
    display.nodeCount.store(1, std::memory_order_relaxed);
    lockMutex(pvMutex);
    memset(currentPV, 0, sizeof currentPV);
    currentPV[0] = moveCode(rootMoves[0]);
    memcpy(publishedPV, currentPV, sizeof publishedPV);
    unlockMutex(pvMutex);
    printThinking(2, 0, BOOK_LINE_CENTISECONDS, 1);
    display.rootMoveCount.store(legalEntries(rootMoves, 0), std::memory_order_relaxed);
    display.iterationDepth.store(0, std::memory_order_relaxed);
    display.rootMovesLeft.store(legalEntries(rootMoves, 1), std::memory_order_relaxed);
    return SearchOutcome{BOOK_MOVE_SCORE, request.depthLimit, true, position.phase};
  }

  prepareEvaluation(position);
  // A strength level searches its own node budget (within any limit sent) from the first
  // iteration, so that its strength does not hang on what an earlier search left.
  const LevelPlan level = currentLevelPlan(engineState.analyzeMode.load() != 0 || request.predictedMove != 0);
  const uint64_t nodeLimit = levelNodeLimit(level, request.nodeLimit);
  const int startDepth = level.active ? 1 : request.startDepth;
  t.state.nodesPerSecond = request.nodesPerSecond;
  setTimeLimits(t.state, request.softLimit, request.hardLimit);
  nextAge();
  const bool selective = searchStyle.load() == SEARCH_SELECTIVE;
  const SearchSetup setup{.rootSide = side,
                          .drawScore = boundedDrawScore(),
                          .selective = selective,
                          // A strength level plays with the hand-written evaluation, with which
                          // its scale was measured.
                          .network = selective && evaluationChoice.load() == EVALUATION_NETWORK && !level.active,
                          .nodeLimit = nodeLimit,
                          .countsNodes = nodeLimit != 0 || request.nodesPerSecond != 0,
                          .awaitingFirstMove = startDepth <= 1,
                          .fresh = fresh != 0};
  startSearchOn(t, setup);
  prepareSearchLines(rootMoves, level.active ? level.lines : MIN_SEARCH_LINES);
  engineState.rootSide.store(side, std::memory_order_relaxed);
  setDrawValue(t.state.drawScore, side);
  stats = IterationStats{0, 0, 0, 0, 0};
  int runningBest = 0;

  // An analysis, and a search of moves the user chose, go on to the iteration cap: neither a
  // single legal move nor an easy one ends them.
  const bool fullDepth = chosen || engineState.analyzeMode.load() != 0;
  const bool singleMove = keepSingleLegalMove(rootMoves) && !fullDepth;
  if (singleMove) {
    t.state.maxIterations = 3;
  } else {
    t.state.maxIterations = 40;
    stats.easyMove = findEasyMove(t, side, rootMoves, position) && !fullDepth;
    if (!fresh && currentPV[0] != 0) {
      for (int i = 0; rootMoves[i] != 0; ++i) {
        if (moveCode(rootMoves[i]) == moveCode(currentPV[0])) {
          const Move m = rootMoves[0];
          rootMoves[0] = rootMoves[i];
          rootMoves[i] = m;
          break;
        }
      }
    }
  }
  if (!fresh) storePVInTable(side, position);
  // Helper threads search the same root while the iterations run; a single move needs none.
  if (!singleMove) startHelpers(HelperStart{&t, &position, rootMoves, setup, startDepth, t.state.maxIterations});

  // Iterations.
  run = SearchRun{side, rootMoves, request.previousScore, request.window, startDepth, &position, 0, 0, 0, 0, 0};
  while (!engineState.stopRequest.load() && run.d < t.state.maxIterations && !isMateScore(runningBest)) {
    if (!runIteration(t)) break;
    if (!run.haveResult) continue;
    sortRootMoves(rootMoves);
    if (shouldStopIterating(t.state, run.iterationBest - run.previousScore, run.d)) engineState.stopRequest.store(1);
    if (run.d >= request.depthLimit) engineState.stopRequest.store(1);
    run.previousScore = run.iterationBest;
    runningBest = run.iterationBest;
    run.d += 1;
    if (engineState.stopRequest.load()) break;
    storePVInTable(side, position);
  }

  stopHelpers();
  if (level.active)
    display.bestScore.store(playLevelLine(level, rootMoves, display.bestScore.load(std::memory_order_relaxed)),
                            std::memory_order_relaxed);
  releaseRootChoice(rootMoves);
  return SearchOutcome{display.bestScore.load(std::memory_order_relaxed), run.d - 1, false, position.phase};
}
