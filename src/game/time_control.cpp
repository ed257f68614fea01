#include "game/time_control.h"

#include <cstdint>
#include <cstring>

#include "board/shared_flags.h"
#include "game/game.h"
#include "game/number_text.h"
#include "search/driver.h"

TimeControl timeControl;

namespace {

constexpr int64_t CONTROL_RESERVE_MS = 2000;     // kept back in a conventional control...
constexpr int64_t INCREMENT_RESERVE_MS = 10000;  // ...and when there is an increment...
constexpr int64_t RESERVE_BASE_SHARE = 10;       // ...but never more than a tenth of the base...
constexpr int64_t RESERVE_FLOOR_MS = 200;        // ...nor less than the slow replies of a busy machine eat
constexpr int SUDDEN_DEATH_MOVES = 40;           // share of the clock per move without increment
constexpr int SHORT_BASE_SECONDS = 420;          // up to seven minutes: clock / 40, no reserve
constexpr int64_t TENTH_MS = 100;
constexpr int64_t WHOLE_TENTHS_FROM = 10;  // shares of a second and more count in whole tenths

bool isBlank(char c) { return c == ' ' || c == '\t'; }

// ms / divisor as the control has always counted it, in whole tenths of a second; below a
// second it counts milliseconds (never less than MIN_THINK_MS): a dropped tenth would cost a
// short share a large part of itself, and a short clock is never budgeted more than it holds.
int64_t share(int64_t ms, int64_t divisor) {
  const int64_t tenths = ms / TENTH_MS / divisor;
  if (tenths >= WHOLE_TENTHS_FROM) return tenths * TENTH_MS;
  const int64_t fine = ms / divisor;
  return fine > MIN_THINK_MS ? fine : MIN_THINK_MS;
}

int64_t atLeastMin(int64_t ms) { return ms > MIN_THINK_MS ? ms : MIN_THINK_MS; }

void setBudget(TimeBudget& budget, int64_t target, int64_t max) {
  budget.targetMs = target;
  budget.maxMs = max;
}

// A reserve of `fullMs`, or a tenth of a shorter control's base, so that a base of a few
// seconds is spent rather than kept untouched; at least the floor, where the clock of a fast
// game settles late in it.
int64_t cappedReserve(int64_t fullMs, int64_t baseMs) {
  int64_t reserve = baseMs / RESERVE_BASE_SHARE;
  if (reserve < RESERVE_FLOOR_MS) reserve = RESERVE_FLOOR_MS;
  return reserve < fullMs ? reserve : fullMs;
}

// Moves per control: twice the control's average per move, at most the clock's share of
// the moves left after a reserve of two seconds (less on a short control).
void allocateConventional(TimeBudget& budget, int moves, int movesLeft, int64_t baseMs, int64_t clockMs) {
  const int64_t byClock = share(clockMs - cappedReserve(CONTROL_RESERVE_MS, baseMs), movesLeft);
  const int64_t byControl = share(baseMs, moves) * 2;
  const int64_t t = byControl < byClock ? byControl : byClock;
  setBudget(budget, t, movesLeft > 1 ? t + share(t, 2) : t);
}

// Sudden death of seven minutes or less: a fortieth of the clock.
void allocateSuddenDeath(TimeBudget& budget, int64_t clockMs) {
  const int64_t t = share(clockMs, SUDDEN_DEATH_MOVES);
  setBudget(budget, t, t > TENTH_MS ? t + share(t, 2) : t);
}

// The reserve kept with an increment: ten seconds, capped as above.
int64_t incrementReserve(int64_t incrementMs, int64_t baseMs) {
  return incrementMs == 0 ? 0 : cappedReserve(INCREMENT_RESERVE_MS, baseMs);
}

// An increment or a long base: a fortieth of what is left above the reserve plus the
// increment; on a clock inside the reserve, the increment less what a move costs beyond its
// think, so that the clock holds there instead of running down a few milliseconds a move.
void allocateWithIncrement(TimeBudget& budget, int64_t incrementMs, int64_t baseMs, int64_t clockMs) {
  const int64_t reserve = incrementReserve(incrementMs, baseMs);
  const int64_t available = clockMs - reserve;
  const int64_t t = share(available, SUDDEN_DEATH_MOVES) + incrementMs;
  setBudget(budget, t, t + share(t, 2));
  if (budget.maxMs >= available) setBudget(budget, atLeastMin(available), atLeastMin(available));
  if (clockMs <= reserve && incrementMs < clockMs) {
    const int64_t kept = atLeastMin(incrementMs - timeControl.marginMs.load());
    setBudget(budget, kept, kept);
  }
}

// The hard limit never plans more than the clock can pay with a margin for the pipes; on
// a clock that holds no more than the margin the engine moves at once.
void capByClock(TimeBudget& budget, int64_t clockMs) {
  const int64_t payable = atLeastMin(clockMs - timeControl.marginMs.load());
  if (budget.maxMs > payable) budget.maxMs = payable;
  if (budget.targetMs > budget.maxMs) budget.targetMs = budget.maxMs;
}

}  // namespace

bool parseLevel(const char* args) {
  int moves = 0;
  // Minutes may come as a decimal ("0.5"), and so may the seconds of "m:ss" ("0:30.5").
  int64_t minutesMilli = 0, secondsMilli = 0, increment = 0;
  timeControl.incrementMs.store(0);
  const char* p = args;
  int used = readBoundedInt(p, &moves);
  if (used == 0) return false;
  p += used;
  timeControl.movesPerControl.store(moves);
  used = readBoundedMs(p, &minutesMilli);
  if (used == 0) return false;
  p += used;
  const bool clockForm = strchr(args, ':') != nullptr;
  if (clockForm) {
    if (*p != ':') return false;
    used = readBoundedMs(p + 1, &secondsMilli);
    if (used == 0) return false;
    p += 1 + used;
  }
  const int64_t base = minutesMilli * 60 + secondsMilli;
  timeControl.baseMs.store(base < 0 ? 0 : base > MAX_BASE_MS ? MAX_BASE_MS : base);
  while (isBlank(*p)) ++p;
  if (readBoundedMs(p, &increment) > 0) timeControl.incrementMs.store(clampToInt(increment, 0, MAX_INCREMENT_MS));
  return true;
}

bool parseNodeRate(const char* args) {
  int64_t rate = 0;
  if (readLargeInt(args, &rate) == 0 || rate <= 0) return false;
  timeControl.nodesPerSecond.store(rate);
  restartNodeClock();
  return true;
}

void clearNodeRate() { timeControl.nodesPerSecond.store(0); }

void restartNodeClock() {
  if (timeControl.nodesPerSecond.load() == 0) return;
  timeControl.ownClockMs.store(clampToInt(timeControl.baseMs.load(), 0, INT32_MAX));
}

void chargeNodeClock(int plyIndex, uint64_t nodes) {
  const int64_t rate = timeControl.nodesPerSecond.load();
  if (rate == 0) return;
  const int moves = timeControl.movesPerControl.load();
  int64_t clock = timeControl.ownClockMs.load() - int64_t(nodes * 1000 / uint64_t(rate));
  clock += timeControl.incrementMs.load();
  // The engine's moves made before this one, whichever side it plays: (plyIndex + 1) / 2.
  if (moves > 0 && ((plyIndex + 1) / 2) % moves == moves - 1) clock += timeControl.baseMs.load();
  // A clock run out stays at a millisecond: 0 would read as "no clock sent".
  timeControl.ownClockMs.store(clampToInt(clock, 1, INT32_MAX));
}

void parseClock(std::atomic<int>& clockMs, const char* args) {
  int centiseconds = 0;
  readBoundedInt(args, &centiseconds);
  if (centiseconds != 0) clockMs.store(centiseconds * 10);
}

TimeBudget timeBudget(int plyIndex) {
  TimeBudget budget{NO_TIME_LIMIT, NO_TIME_LIMIT};
  if (engineState.analyzeMode.load()) return budget;
  const int moves = timeControl.movesPerControl.load();
  const int64_t perMove = timeControl.msPerMove.load();
  const int64_t baseMs = timeControl.baseMs.load();
  const int64_t incrementMs = timeControl.incrementMs.load();
  const int64_t clockMs = timeControl.ownClockMs.load();
  // Moves left in the control: the front end's count, or the ply's.
  const int toGo = timeControl.movesToGo.load();
  const int movesLeft = toGo > 0 ? toGo : moves > 0 ? moves - ((plyIndex / 2) % moves) : 0;
  if (perMove > 0) setBudget(budget, perMove, perMove);
  else if (moves > 0) allocateConventional(budget, moves, movesLeft, baseMs, clockMs);
  else if (incrementMs == 0 && baseMs <= SHORT_BASE_SECONDS * 1000) allocateSuddenDeath(budget, clockMs);
  else allocateWithIncrement(budget, incrementMs, baseMs, clockMs);
  // Until the front end sends a clock there is nothing to pay the budget from. Under a node
  // rate ST's budget stands alone: the node clock is LEVEL's (NPS 1 with ST 20000 is a budget of
  // 20,000 nodes, whatever the default control would leave on it).
  const bool nodeBudget = perMove > 0 && timeControl.nodesPerSecond.load() > 0;
  if (clockMs != 0 && !nodeBudget) capByClock(budget, clockMs);
  return budget;
}

void allocateTime(Game& game) {
  const int depth = timeControl.depthLimit.load();
  game.depthLimit = depth > 0 ? depth : NO_DEPTH_LIMIT;
  game.nodeLimit = timeControl.nodeLimit.load();
  game.nodesPerSecond = uint64_t(timeControl.nodesPerSecond.load());
  const TimeBudget budget = timeBudget(game.plyIndex);
  game.targetTime = budget.targetMs;
  game.maxTime = budget.maxMs;
}
