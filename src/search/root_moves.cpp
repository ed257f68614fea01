#include "search/root_moves.h"

#include <cstring>

#include "board/shared_flags.h"
#include "platform/clock.h"
#include "search/pv.h"
#include "search/search_node.h"
#include "search/search_thread.h"

std::atomic<int> searchLines{MIN_SEARCH_LINES};

namespace {
RootMovePrinter rootMovePrinter = nullptr;      // set at start-up, read by the search thread
constexpr uint32_t ROOT_MOVE_REPORT_MS = 1000;  // root moves are reported from this time on
}  // namespace

void setRootMovePrinter(RootMovePrinter printer) { rootMovePrinter = printer; }

void reportRootMove(int depth, const Move* list, int index) {
  if (!rootMovePrinter) return;
  if (elapsedSince(searchDisplay.searchStartTime.load(std::memory_order_relaxed)) < ROOT_MOVE_REPORT_MS) return;
  int number = 1;
  for (int i = 0; i < index; ++i) number += isIllegalEntry(list[i]) ? 0 : 1;
  rootMovePrinter(depth, moveCode(list[index]), number);
}

namespace {

// The entries applyRootChoice marked, by their codes; owned by the search thread.
struct RootMarks {
  int count;
  Move codes[MOVE_LIST_SIZE];
};
RootMarks rootMarks;

// The best lines of the running iteration, best first; owned by the search thread.
struct LineTable {
  int wanted;  // lines the search reports: the setting, at most the legal root moves
  int count;   // lines found so far in the iteration
  int score[MAX_SEARCH_LINES];
  Move line[MAX_SEARCH_LINES][PV_LENGTH];
};
LineTable lineTable;
// The table as the last complete iteration left it; owned by the search thread.
LineTable completedLines;

bool isListed(const RootChoice& choice, Move move) {
  for (int i = 0; i < choice.count; ++i)
    if (choice.moves[i] == moveCode(move)) return true;
  return false;
}

bool keeps(const RootChoice& choice, Move move) { return isListed(choice, move) == (choice.onlyListed != 0); }

// Puts the line just searched (chain 0 of `pv`) with its score among the best lines, when it
// belongs there; its place, or -1.
int insertLine(const PVChains& pv, int score) {
  LineTable& t = lineTable;
  int place = t.count < t.wanted ? t.count : t.wanted - 1;
  if (t.count == t.wanted && score <= t.score[place]) return -1;
  while (place > 0 && t.score[place - 1] < score) {
    t.score[place] = t.score[place - 1];
    memcpy(t.line[place], t.line[place - 1], sizeof t.line[place]);
    --place;
  }
  t.score[place] = score;
  chainLine(pv, t.line[place]);
  if (t.count < t.wanted) ++t.count;
  return place;
}

// Each line is published while its thinking line is printed; the best one stays published.
void printLines(int depth, void (*printLine)(int depth, int score, int lineNumber)) {
  const LineTable& t = lineTable;
  for (int i = 0; i < t.count; ++i) {
    publishLine(t.line[i]);
    printLine(depth, t.score[i], i + 1);
  }
  publishLine(t.line[0]);
}

}  // namespace

bool setSearchLines(int lines) {
  if (lines < MIN_SEARCH_LINES || lines > MAX_SEARCH_LINES) return false;
  searchLines.store(lines);
  return true;
}

void changeRootChoice(RootChoice& choice, RootChoiceStep step, Move move) {
  if (step == EXCLUDE_ALL || step == INCLUDE_ALL) {
    choice.onlyListed = step == EXCLUDE_ALL ? 1 : 0;
    choice.count = 0;
    return;
  }
  // Listed moves are the exceptions to the rule in force.
  const bool listed = (step == INCLUDE_MOVE) == (choice.onlyListed != 0);
  const Move code = moveCode(move);
  for (int i = 0; i < choice.count; ++i) {
    if (choice.moves[i] != code) continue;
    if (!listed) choice.moves[i] = choice.moves[--choice.count];
    return;
  }
  if (listed && choice.count < MOVE_LIST_SIZE) choice.moves[choice.count++] = code;
}

bool applyRootChoice(const RootChoice* choice, Move* rootMoves, bool mustMove) {
  rootMarks.count = 0;
  if (!choice || (!choice->onlyListed && choice->count == 0)) return false;
  int kept = 0;
  for (const Move* e = rootMoves; *e != 0; ++e)
    if (!isIllegalEntry(*e) && keeps(*choice, *e)) ++kept;
  if (kept == 0 && mustMove) return false;
  for (Move* e = rootMoves; *e != 0; ++e) {
    if (isIllegalEntry(*e) || keeps(*choice, *e)) continue;
    rootMarks.codes[rootMarks.count++] = moveCode(*e);
    *e |= MOVE_ILLEGAL;
  }
  return rootMarks.count > 0;
}

void releaseRootChoice(Move* rootMoves) {
  for (Move* e = rootMoves; *e != 0 && rootMarks.count > 0; ++e) {
    if (!isIllegalEntry(*e)) continue;
    const Move code = moveCode(*e) & ~MOVE_ILLEGAL;
    for (int i = 0; i < rootMarks.count; ++i) {
      if (rootMarks.codes[i] != code) continue;
      *e &= ~MOVE_ILLEGAL;
      rootMarks.codes[i] = rootMarks.codes[--rootMarks.count];
      break;
    }
  }
  rootMarks.count = 0;
}

bool prepareSearchLines(const Move* rootMoves, int leastLines) {
  int legal = 0;
  for (const Move* e = rootMoves; *e != 0; ++e)
    if (!isIllegalEntry(*e)) ++legal;
  const int setting = searchLines.load();
  const int wanted = setting > leastLines ? setting : leastLines;
  completedLines.count = 0;
  lineTable.wanted = wanted < legal ? wanted : legal > 0 ? legal : 1;
  return lineTable.wanted > 1;
}

bool multiLineSearch() { return lineTable.wanted > 1; }

void searchLinesIteration(SearchThread& thread, const LineSearchCalls& calls) {
  SearchRun& run = thread.state.run;
  IterationStats& stats = thread.state.stats;
  SearchDisplay& display = searchDisplay;
  LineTable& t = lineTable;
  const int side = run.side, d = run.d, first = run.first;
  Move* const rootMoves = run.rootMoves;
  const Position& position = *run.position;
  t.count = 0;
  for (int i = first; rootMoves[i] != 0; ++i) {
    if (isIllegalEntry(rootMoves[i])) continue;
    // An iteration cut short counts for nothing: the lines, the move and the score of the
    // last complete one stand, as they were printed.
    if (engineState.stopRequest.load()) return;
    const Move m = moveCode(rootMoves[i]);
    display.currentRootMove.store(int(m), std::memory_order_relaxed);
    int left = 0;  // legal moves after this one, as the status line counts them
    for (const Move* e = rootMoves + i + 1; *e != 0; ++e) left += isIllegalEntry(*e) ? 0 : 1;
    display.rootMovesLeft.store(left, std::memory_order_relaxed);
    reportRootMove(d, rootMoves, i);
    const int64_t t0 = searchClockReading(thread.state);
    int s;
    if (t.count < t.wanted) {
      s = -calls.searchMove(thread, side, m, PV_FLAG, d - 1, -SCORE_INFINITE, SCORE_INFINITE, position);
    } else {
      // A move that cannot beat the last line is only proved worse.
      const int last = t.score[t.wanted - 1];
      s = -calls.searchMove(thread, side, m, 0, d - 1, -last - 1, -last, position);
      if (s <= last) continue;
      s = -calls.searchMove(thread, side, m, PV_FLAG, d - 1, -SCORE_INFINITE, SCORE_INFINITE, position);
    }
    if (i == first) stats.firstMoveTime = searchClockReading(thread.state) - t0;
    rootMoves[i] = withScore(rootMoves[i], s);
    const int place = insertLine(thread.pv, s);
    if (place >= 0) storeLineInTable(side, position, t.line[place]);
    if (place == 0 && i != first) {
      stats.changes += 1;
      stats.totalChanges += 1;
    }
  }
  run.iterationBest = t.score[0];
  display.bestScore.store(t.score[0], std::memory_order_relaxed);
  run.haveResult = 1;
  thread.state.awaitingFirstMove = false;
  stats.completed = 1;
  completedLines = t;
  printLines(d, calls.printLine);
}

int completedLineCount() { return completedLines.count; }
int completedLineScore(int index) { return completedLines.score[index]; }
Move completedLineMove(int index) { return moveCode(completedLines.line[index][0]); }
void publishCompletedLine(int index) { publishLine(completedLines.line[index]); }
