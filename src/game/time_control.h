// The time control the front end sets (LEVEL, TIME, OTIM, ST, SD) and the budget of each think.
#pragma once
#include <atomic>
#include <cstdint>

struct Game;

// The xboard margin for process start, pipes and the front end's own reaction per move.
constexpr int CLOCK_MARGIN_MS = 50;

// Written by the command loop (also while a search runs); read when a think starts.
struct TimeControl {
  std::atomic<int> movesPerControl{6};  // moves per control, 0 sudden death or increment
  std::atomic<int64_t> baseMs{60000};   // time of a control
  std::atomic<int> incrementMs{0};      // added after each move
  std::atomic<int> ownClockMs{0};       // the engine's clock as the front end last sent it
  std::atomic<int> opponentClockMs{0};  // read by nothing
  std::atomic<int64_t> msPerMove{0};    // ST: a fixed time for each move, 0 none
  std::atomic<int> depthLimit{0};       // SD: the deepest iteration, 0 none
  std::atomic<int> movesToGo{0};        // moves to the next control as the front end counts them, 0 by the ply
  std::atomic<uint64_t> nodeLimit{0};   // nodes a think may visit, 0 no limit
  // NPS: the engine's clock counts nodes searched over this rate instead of real time; its own
  // clock is then kept by the engine (TIME still sets it). 0: the wall clock.
  std::atomic<int64_t> nodesPerSecond{0};
  // What process start, pipes and the front end's own reaction cost per move: the hard limit
  // always leaves it on the clock. CLOCK_MARGIN_MS under xboard, UCI's Move Overhead under UCI.
  std::atomic<int> marginMs{CLOCK_MARGIN_MS};
};
extern TimeControl timeControl;

// Bounds of what LEVEL accepts: a year of base time, a day of increment.
constexpr int64_t MAX_BASE_MS = int64_t(366) * 24 * 3600 * 1000;
constexpr int MAX_INCREMENT_MS = 24 * 3600 * 1000;
// The search cannot stop faster than this; a budget below it means: move at once.
constexpr int MIN_THINK_MS = 1;
// Depth limit of a think without SD.
constexpr int NO_DEPTH_LIMIT = 999;

// LEVEL's arguments ("40 5 0", "0 2:30 5", "0 0:02 0.02", "0 0:30.5 0"); false when too few fields were read
// (the fields read so far keep their new values).
bool parseLevel(const char* args);
// TIME or OTIM argument in centiseconds into a clock (0 is ignored).
void parseClock(std::atomic<int>& clockMs, const char* args);
// NPS's argument: a positive rate starts the node-counted clock at the control's base; anything
// else changes nothing and returns false.
bool parseNodeRate(const char* args);
// Back to the wall clock (NEW).
void clearNodeRate();
// LEVEL under a node rate: the engine's clock starts again at the control's base.
void restartNodeClock();
// Under a node rate, charges the engine's move to its clock: `nodes` over the rate taken, the
// increment and, when the move ends a control (the game's ply `plyIndex` before it), the next
// control's base added. Nothing without a node rate.
void chargeNodeClock(int plyIndex, uint64_t nodes);
// The target and the hard limit of a think, in milliseconds.
struct TimeBudget {
  int64_t targetMs, maxMs;
};
// The budget of a think at the game's ply `plyIndex` under the time control as it stands.
TimeBudget timeBudget(int plyIndex);
// Sets the game's target and maximum time (milliseconds), depth and node limits for the next think.
void allocateTime(Game& game);
