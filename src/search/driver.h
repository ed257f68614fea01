// The search driver: iterative deepening over the root list, aspiration
// windows, stop rules, the thinking and status lines, and the per-search state.
#pragma once
#include <atomic>
#include <csetjmp>
#include <cstdint>

#include "board/node.h"
#include "board/position.h"
#include "search/score.h"

constexpr int NO_TIME_LIMIT = 25920000;  // thirty days in tenths of a second

// Written by the search thread; the command loop reads them for display only.
extern std::atomic<int> bestScore;
extern std::atomic<uint32_t> nodeCount;
extern std::atomic<int> iterationDepth;
extern std::atomic<int> currentRootMove;
extern std::atomic<int> rootMoveCount;
extern std::atomic<int> rootMovesLeft;
extern std::atomic<uint32_t> searchStartTime;

// Owned by the search thread (or the thread running a batch search).
extern int maxExtensionPly;
extern int maxIterations;
extern int softLimit, hardLimit;  // tenths of a second from limitOrigin
extern uint32_t limitOrigin;      // clock reading when the limits were set
extern int softTimeUp;
extern int searchRootSide;        // side to move at the root
extern int searchDrawScore;       // drawScore bounded, read once per search
extern jmp_buf abortJump;         // target of the long jump out of the nodes

inline void countNode() { nodeCount.store(nodeCount.load(std::memory_order_relaxed) + 1, std::memory_order_relaxed); }

// Returns the best score for the root side (1 for a book move) and leaves the
// chosen move first in rootMoves; *depthLimit in: the depth limit, out: the last
// iteration that produced a result.
int searchPosition(int side, Move* rootMoves, int previousScore, int window, int startDepth, int soft, int hard,
                   int* depthLimit, int fresh, Position& position);
// Score of `move` for the side to move after it; depth in plies.
int searchRootMove(int side, Move move, int flags, int depth, int alpha, int beta, const Position& position);

void pollClock();
void setTimeLimits(int soft, int hard);
inline bool isMateScore(int s) { return (s > SCORE_MATE_BOUND || s < -SCORE_MATE_BOUND) && s >= -SCORE_MATE && s <= SCORE_MATE; }
void resetRootScores(Move* list);
void sortRootMoves(Move* list);
int keepSingleLegalMove(Move* list);
int findEasyMove(int side, Move* list, Position& position);
// "%d %3d %5u %7u " and the published variation, when posting is on.
void printThinking(int depth, int score, unsigned seconds, uint32_t startNodes);
// "stat01: ..." for the status request.
void printSearchStatus();
// Number of SearchBoard differences found after root calls (internal error 333).
extern std::atomic<int> boardMismatchCount;
