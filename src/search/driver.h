// The search driver: iterative deepening over the root list, aspiration
// windows, stop rules, the thinking and status lines, and the per-search state.
#pragma once
#include <atomic>
#include <csetjmp>
#include <cstdint>

#include "board/node.h"
#include "board/position.h"
#include "search/root_moves.h"
#include "search/root_search.h"
#include "search/score.h"
#include "search/search_state.h"

struct SearchThread;

// What a search is asked to do.
struct SearchRequest {
  int side;
  Move* rootMoves;               // scores written, order changed, the chosen move left first
  int previousScore;             // an earlier score of this position for the root side, -SCORE_INFINITE for none
  int window;                    // half-width of the aspiration window
  int startDepth;                // number of the first iteration
  int64_t softLimit, hardLimit;  // milliseconds
  int depthLimit;                // the search stops after completing an iteration this deep
  int fresh;                     // 0 when continuing a ponder search whose tables and variation still hold
  Position* position;            // the root (its searchPly word is written)
  Move predictedMove;            // a ponder search's assumed move, shown first in its lines; 0 otherwise
  uint64_t nodeLimit = 0;        // the search stops once it has visited this many nodes, 0 none
  const RootChoice* rootChoice = nullptr;  // the moves the user chose at this root, null for all
  uint64_t nodesPerSecond = 0;             // the limits count nodes searched over this rate, 0 real time
};

// The score a book move carries in the search result word.
constexpr int BOOK_MOVE_SCORE = 1;

// What it produced.
struct SearchOutcome {
  int score;         // best score for the root side (1 for a book move)
  int depthReached;  // the last iteration that produced a result
  bool fromBook;     // the opening book supplied the move
  int phase;         // the root's phase after preparation (unchanged when the book answered)
};

// The opening book as the search sees it: puts a book move first in the root list and returns
// true, or false when the book has none. Handed over once at start-up, before any search;
// asked only by searches of the game's own position (not by a ponder search).
using BookProbe = bool (*)(Move* rootMoves);
void setBookProbe(BookProbe probe);

// Searches the request's root on the main search's record (and the helpers' own) and leaves
// the chosen move first in its list.
SearchOutcome searchPosition(const SearchRequest& request);
inline bool isMateScore(int s) {
  return (s > SCORE_MATE_BOUND || s < -SCORE_MATE_BOUND) && s >= -SCORE_MATE && s <= SCORE_MATE;
}
int keepSingleLegalMove(Move* list);
int findEasyMove(SearchThread& t, int side, Move* list, Position& position);
// One thinking line as the search reports it.
struct ThinkingReport {
  int depth;
  int selDepth;           // deepest node of the iteration, in plies
  int score;              // 1/400 pawn for the root side
  unsigned centiseconds;  // the time shown in the xboard line
  uint32_t elapsedMs;     // real time since the search started
  uint64_t nodes;
  const char* pv;              // the published variation, moves and blanks (after a ponder search's predicted move)
  int lineNumber;              // 1 for the best line of a multi-line search, 2 for the next...; 0 in a single-line one
  int bound = 0;               // SCORE_IS_LOWER_BOUND when a null-window search only proved the score, 0 exact
  int hashfull = 0;            // permille of the table written by this search
  uint64_t tablebaseHits = 0;  // tablebase probes that found the position
};
constexpr int SCORE_IS_LOWER_BOUND = 1;
// Writes a thinking line on standard output in one write; the default prints the xboard form.
using ThinkingPrinter = void (*)(const ThinkingReport& report);
// Set by the front end before any search; null restores the xboard form.
void setThinkingPrinter(ThinkingPrinter printer);
// "%d %3d %5u %7llu " and the published variation (after the predicted move of
// a ponder search), when posting is on; another front end's form once one is set.
void printThinking(int depth, int score, unsigned centiseconds, uint64_t startNodes, int lineNumber = 0, int bound = 0);
// The closing line of a single-line search that played `played` at `depth` with `score`: the
// published variation when it starts with the move played, else the move alone. A multi-line
// search closes with its last iteration's lines and prints nothing more.
void printLastThinking(int depth, int score, Move played);
// "stat01: ..." for the status request.
void printSearchStatus();
