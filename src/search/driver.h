// The search driver: iterative deepening over the root list, aspiration
// windows, stop rules, the thinking and status lines, and the per-search state.
#pragma once
#include <atomic>
#include <csetjmp>
#include <cstdint>

#include "board/node.h"
#include "board/position.h"
#include "search/score.h"

constexpr int64_t NO_TIME_LIMIT = 2592000000;  // thirty days in milliseconds

// The nodes read the clock when the node count is a multiple of this.
constexpr uint64_t CLOCK_POLL_NODES = 4096;

// Written by the search thread; the command loop reads them for display only.
struct SearchDisplay {
  std::atomic<int> bestScore{SCORE_BOOK};
  std::atomic<uint64_t> nodeCount{0};
  std::atomic<int> iterationDepth{0};
  std::atomic<int> currentRootMove{0};
  std::atomic<int> rootMoveCount{0};
  std::atomic<int> rootMovesLeft{0};
  std::atomic<uint32_t> searchStartTime{0};  // clock reading at the start of the search
  std::atomic<int> boardMismatchCount{0};    // SearchBoard differences after root calls (internal error 333)
};
extern SearchDisplay searchDisplay;

// The counters of the running iteration; they change between the jump target
// and the long jump, so they live here rather than in the jumping frame.
struct IterationStats {
  int changes;            // best-move changes in this iteration
  int totalChanges;       // best-move changes in this search
  int easyMove;           // findEasyMove's verdict
  int64_t firstMoveTime;  // milliseconds the iteration's first move took
  int completed;          // every root move of the iteration was searched
};

// The loop state of one search: its root and the current iteration.
struct SearchRun {
  int side;
  Move* rootMoves;
  int previousScore;
  int window;
  int d;  // iteration number
  Position* position;
  int first, alpha, beta;  // of the current iteration
  int haveResult;          // the first move of the iteration finished
  int iterationBest;       // best score of the iteration
};

// Owned by the search thread (or the thread running a batch search).
struct SearchState {
  int maxExtensionPly = 0;
  int maxIterations = 40;
  int64_t softLimit = 0, hardLimit = 0;  // milliseconds from limitOrigin
  uint32_t limitOrigin = 0;              // clock reading when the limits were set
  int softTimeUp = 0;
  int rootSide = 0;        // side to move at the root
  int drawScore = 0;       // engineState.drawScore bounded, read once per search
  Move predictedMove = 0;  // a ponder search's assumed move before the root, 0 otherwise
  jmp_buf abortJump;       // target of the long jump out of the nodes
  IterationStats stats{};
  SearchRun run{};
};
extern SearchState searchState;

inline void countNode() {
  searchDisplay.nodeCount.store(searchDisplay.nodeCount.load(std::memory_order_relaxed) + 1,
                                std::memory_order_relaxed);
}

// What a search is asked to do.
struct SearchRequest {
  int side;
  Move* rootMoves;     // scores written, order changed, the chosen move left first
  int previousScore;   // an earlier score of this position for the root side, -SCORE_INFINITE for none
  int window;          // half-width of the aspiration window
  int startDepth;      // number of the first iteration
  int64_t softLimit, hardLimit;  // milliseconds
  int depthLimit;      // the search stops after completing an iteration this deep
  int fresh;           // 0 when continuing a ponder search whose tables and variation still hold
  Position* position;  // the root (its searchPly word is written)
  Move predictedMove;  // a ponder search's assumed move, shown first in its lines; 0 otherwise
};

// The score a book move carries in the search result word.
constexpr int BOOK_MOVE_SCORE = 1;

// What it produced.
struct SearchOutcome {
  int score;         // best score for the root side (1 for a book move)
  int depthReached;  // the last iteration that produced a result
  bool fromBook;     // the opening book supplied the move
};

// The opening book as the search sees it: puts a book move first in the root list and returns
// true, or false when the book has none. Handed over once at start-up, before any search.
using BookProbe = bool (*)(Move* rootMoves);
void setBookProbe(BookProbe probe);

// Searches the request's root and leaves the chosen move first in its list.
SearchOutcome searchPosition(const SearchRequest& request);
// Score of `move` for the side to move after it; depth in plies.
int searchRootMove(int side, Move move, int flags, int depth, int alpha, int beta, const Position& position);

void pollClock();
inline void pollClockWhenDue() {
  if (searchDisplay.nodeCount.load(std::memory_order_relaxed) % CLOCK_POLL_NODES == 0) pollClock();
}
void setTimeLimits(int64_t soft, int64_t hard);
inline bool isMateScore(int s) { return (s > SCORE_MATE_BOUND || s < -SCORE_MATE_BOUND) && s >= -SCORE_MATE && s <= SCORE_MATE; }
void resetRootScores(Move* list);
void sortRootMoves(Move* list);
int keepSingleLegalMove(Move* list);
int findEasyMove(int side, Move* list, Position& position);
// "%d %3d %5u %7llu " and the published variation (after the predicted move of
// a ponder search), when posting is on.
void printThinking(int depth, int score, unsigned centiseconds, uint64_t startNodes);
// "stat01: ..." for the status request.
void printSearchStatus();
