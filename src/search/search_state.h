// The search's state in two records with one owner each: what the main search thread writes
// and the command loop reads for display, and what each search thread alone owns (a part of
// its SearchThread); and the clock that the main thread's nodes poll.
#pragma once
#include <atomic>
#include <csetjmp>
#include <cstdint>

#include "board/position.h"
#include "search/score.h"

constexpr int64_t NO_TIME_LIMIT = 2592000000;  // thirty days in milliseconds

// The nodes read the clock when the node count is a multiple of this; a search with a node
// limit polls every NODE_LIMIT_POLL_NODES, so that even a limit of a few nodes stops near it.
constexpr uint64_t CLOCK_POLL_NODES = 4096;
constexpr uint64_t NODE_LIMIT_POLL_NODES = 16;

// Written by the main search thread; the command loop reads them for display only. nodeCount
// is the main thread's own count: searchedNodes() adds the helpers'.
struct SearchDisplay {
  std::atomic<int> bestScore{SCORE_BOOK};
  std::atomic<uint64_t> nodeCount{0};
  std::atomic<int> iterationDepth{0};
  std::atomic<int> currentRootMove{0};
  std::atomic<int> rootMoveCount{0};
  std::atomic<int> rootMovesLeft{0};
  std::atomic<uint32_t> searchStartTime{0};  // clock reading at the start of the search
  std::atomic<int> boardMismatchCount{0};    // SearchBoard differences after root calls (internal error 333)
  std::atomic<uint64_t> tablebaseHits{0};    // tablebase probes of this search that found the position, all threads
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

// One per search thread, in its SearchThread record.
struct SearchState {
  int maxExtensionPly = 0;
  int maxIterations = 40;
  int64_t softLimit = 0, hardLimit = 0;  // milliseconds from limitOrigin
  uint32_t limitOrigin = 0;              // clock reading when the limits were set
  // Nodes per second of a node-counted clock (xboard NPS): the limits are then counted in
  // nodes searched since limitOriginNodes over the rate, never in real time; 0 real time.
  uint64_t nodesPerSecond = 0;
  uint64_t limitOriginNodes = 0;
  int softTimeUp = 0;
  // A fresh search keeps on past the hard limit until the first root move of its first
  // iteration is searched, so a clock spent before it starts still gets a searched move.
  bool awaitingFirstMove = false;
  uint64_t nodeLimit = 0;                    // stop once the node count reaches it, 0 none
  uint64_t pollMask = CLOCK_POLL_NODES - 1;  // the clock is polled when count & mask is 0
  int selDepth = 0;                          // deepest node of the running iteration, in plies
  int rootSide = 0;                          // side to move at the root
  int drawScore = 0;                         // engineState.drawScore bounded, read once per search
  Move predictedMove = 0;                    // a ponder search's assumed move before the root, 0 otherwise
  bool selective = false;                    // the selective style's steps are on, read once per search
  bool network = false;                      // the selective style evaluates with the network, read once per search
  int staticEval[MAX_PLY + 2] = {};          // selective style: static evaluation of the line's node at each ply
  Move excludedMove[MAX_PLY + 2] = {};       // selective style: the move a singular-move test leaves out
  bool helper = false;                       // a helper thread: it leaves the clock and the limits to the main thread
  jmp_buf abortJump;                         // target of the long jump out of the nodes
  IterationStats stats{};
  SearchRun run{};
};

// A reading of the search's clock in milliseconds: the real clock, or with a node rate the
// nodes searched over the rate. Differences of two readings are durations.
int64_t searchClockReading(const SearchState& state);

// What a search thread's state starts a search with: the main search's own, which its
// helpers take over but for the node limit and the first-move wait. The time limits and the
// predicted move are set apart: only the main thread keeps the clock and shows lines.
struct SearchSetup {
  int rootSide;
  int drawScore;  // engineState.drawScore bounded
  bool selective;
  bool network;
  uint64_t nodeLimit;  // 0 none
  bool countsNodes;    // a node limit or a node-counted clock: the clock is polled finely
  bool awaitingFirstMove;
  bool fresh;  // the ordering tables start afresh
};

// Reads the clock (the main search) or the helpers' stop (a helper) for the thread whose
// state this is; leaves the nodes by the state's long jump when a helper is to stop.
void pollClock(SearchState& state);

// Nodes of the running (or last) search, the helper threads' included.
uint64_t searchedNodes();

// Raised by the main search thread when its search ends: the helpers' polls then leave
// their nodes.
extern std::atomic<int> helpersStop;
// Limits of the main search thread's own search, counted from now; drops any change still pending.
void setTimeLimits(SearchState& state, int64_t soft, int64_t hard);
// New limits for the running search from another thread (a ponder search whose prediction
// came true); the search counts them from the poll that takes them.
void requestTimeLimits(int64_t soft, int64_t hard);
