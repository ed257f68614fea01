// The time control: LEVEL, TIME, ST and SD text, and the budget of each think in milliseconds.
#include <gtest/gtest.h>

#include "board/shared_flags.h"
#include "game/game.h"
#include "game/thinking.h"
#include "game/time_control.h"
#include "search/driver.h"
#include "support/test_game.h"

namespace {

// Puts the time control back to its start-up values after each test.
struct TimeControlTest : ::testing::Test {
  void TearDown() override {
    timeControl.movesPerControl.store(6);
    timeControl.baseMs.store(60000);
    timeControl.incrementMs.store(0);
    timeControl.ownClockMs.store(0);
    timeControl.msPerMove.store(0);
    timeControl.movesToGo.store(0);
    timeControl.nodeLimit.store(0);
    timeControl.depthLimit.store(0);
    timeControl.nodesPerSecond.store(0);
    engineState.analyzeMode.store(0);
  }
  // Sets a level from its text and a clock in centiseconds, then allocates at the given ply.
  Game& allocate(const char* level, int centiseconds, int plyIndex = -1) {
    EXPECT_TRUE(parseLevel(level)) << level;
    timeControl.ownClockMs.store(0);
    char clock[32];
    snprintf(clock, sizeof clock, " %d", centiseconds);
    parseClock(timeControl.ownClockMs, clock);
    Game& game = testGame();
    game.plyIndex = plyIndex;
    allocateTime(game);
    return game;
  }
};

struct LevelCase {
  const char* text;
  bool ok;
  int moves;
  int64_t baseMs;
  int incrementMs;
};

TEST_F(TimeControlTest, LevelTextIsReadWhole) {
  const LevelCase cases[] = {
      {" 40 5 0", true, 40, 300000, 0},
      {" 0 2:30 5", true, 0, 150000, 5000},
      {" 0 0:02 0.02", true, 0, 2000, 20},  // a fractional increment survives
      {" 0 1 0.5", true, 0, 60000, 500},
      {" 40 0.5 0", true, 40, 30000, 0},   // half a minute
      {" 0 0:30.5 0", true, 0, 30500, 0},  // and fractions of the seconds
      {" 0 1:00.25 1", true, 0, 60250, 1000},
      {" 0 3 2.1239", true, 0, 180000, 2123},  // digits below the millisecond are dropped
      {" 40 4000000 0", true, 40, MAX_BASE_MS, 0},
      {" 40 99999999999:99999999999 99999999999", true, 40, MAX_BASE_MS, MAX_INCREMENT_MS},
      {" 0 5 -3", true, 0, 300000, 0},  // no negative increment
  };
  for (const LevelCase& c : cases) {
    EXPECT_EQ(parseLevel(c.text), c.ok) << c.text;
    EXPECT_EQ(timeControl.movesPerControl.load(), c.moves) << c.text;
    EXPECT_EQ(timeControl.baseMs.load(), c.baseMs) << c.text;
    EXPECT_EQ(timeControl.incrementMs.load(), c.incrementMs) << c.text;
  }
  // Too few fields: an error, and the fields read keep their values.
  EXPECT_FALSE(parseLevel(" 30"));
  EXPECT_EQ(timeControl.movesPerControl.load(), 30);
  EXPECT_EQ(timeControl.baseMs.load(), 300000);
  EXPECT_FALSE(parseLevel(" 20 5:"));
  EXPECT_EQ(timeControl.movesPerControl.load(), 20);
}

TEST_F(TimeControlTest, ClockKeepsCentiseconds) {
  parseClock(timeControl.ownClockMs, " 1234");
  EXPECT_EQ(timeControl.ownClockMs.load(), 12340);
  parseClock(timeControl.ownClockMs, " 0");  // a zero is ignored
  EXPECT_EQ(timeControl.ownClockMs.load(), 12340);
  parseClock(timeControl.ownClockMs, " 99999999999");
  EXPECT_EQ(timeControl.ownClockMs.load(), 100000000);
}

struct BudgetCase {
  const char* level;
  int centiseconds;
  int64_t target, max;  // milliseconds
};

// The classic examples keep their values (in tenths of a second, now written as milliseconds).
TEST_F(TimeControlTest, ClassicAllocationExamples) {
  const BudgetCase cases[] = {
      {" 40 5 0", 30000, 7400, 11100},
      {" 0 5 0", 30000, 7500, 11200},
      {" 0 2 12", 12000, 14700, 22000},
      {" 0 2 12", 9000, 14000, 21000},
      {" 0 10 0", 60000, 15000, 22500},              // a base above seven minutes
      {" 0 2 12", 800, MIN_THINK_MS, MIN_THINK_MS},  // inside the reserve, below the increment
  };
  for (const BudgetCase& c : cases) {
    Game& game = allocate(c.level, c.centiseconds);
    EXPECT_EQ(game.targetTime, c.target) << c.level << " " << c.centiseconds;
    EXPECT_EQ(game.maxTime, c.max) << c.level << " " << c.centiseconds;
    EXPECT_EQ(game.depthLimit, NO_DEPTH_LIMIT);
  }
  // Last move of a control: no extra time beyond the target.
  Game& game = allocate(" 40 5 0", 1000, 78);
  EXPECT_EQ(game.targetTime, 8000);
  EXPECT_EQ(game.maxTime, 8000);
  engineState.analyzeMode.store(1);
  allocateTime(game);
  EXPECT_EQ(game.targetTime, NO_TIME_LIMIT);
  EXPECT_EQ(game.maxTime, NO_TIME_LIMIT);
}

// On a short clock the budget always fits what the clock holds, with the margin kept.
TEST_F(TimeControlTest, ShortClocksAreNeverOverspent) {
  const char* levels[] = {" 0 0:02 0.02", " 0 0:01 0.01", " 0 0:02 0", " 40 0:10 0", " 0 0:02 0.5", " 0 5 0"};
  const int clocks[] = {-30, 1, 5, 10, 30, 100, 200, 2000};  // centiseconds
  for (const char* level : levels) {
    for (int cs : clocks) {
      for (int ply : {-1, 40, 77}) {
        Game& game = allocate(level, cs, ply);
        const int64_t clockMs = int64_t(cs) * 10;
        EXPECT_GE(game.targetTime, MIN_THINK_MS) << level << " " << cs;
        EXPECT_LE(game.targetTime, game.maxTime) << level << " " << cs;
        const int64_t payable = clockMs - CLOCK_MARGIN_MS > MIN_THINK_MS ? clockMs - CLOCK_MARGIN_MS : MIN_THINK_MS;
        EXPECT_LE(game.maxTime, payable) << level << " " << cs << " ply " << ply;
      }
    }
  }
  // 2 s + 0.02 s: the reserve is a tenth of the base, so 1.5 s on the clock still pays a
  // fortieth of what lies above it, plus the increment.
  Game& game = allocate(" 0 0:02 0.02", 150);
  EXPECT_EQ(game.targetTime, 52);
  EXPECT_EQ(game.maxTime, 78);
  // Inside that reserve, the increment less what a move costs beyond its think: nothing is left
  // of 0.02 s, so the engine moves at once; of 0.5 s on 10 s + 0.5 s, 0.45 s.
  Game& inside = allocate(" 0 0:02 0.02", 15);
  EXPECT_EQ(inside.targetTime, MIN_THINK_MS);
  EXPECT_EQ(inside.maxTime, MIN_THINK_MS);
  Game& larger = allocate(" 0 0:10 0.5", 80);
  EXPECT_EQ(larger.targetTime, 500 - CLOCK_MARGIN_MS);
  EXPECT_EQ(larger.maxTime, 500 - CLOCK_MARGIN_MS);
}

struct SpendCase {
  const char* level;
  int64_t baseMs, incrementMs;
};

// What a move costs beyond its think: every move `costMs` (pipes, the front end), and every
// `slowEvery`-th move `slowMs` more (a busy machine); a move thinks to its target, or with
// `toHardLimit` to its hard limit.
struct MoveCost {
  int64_t costMs = 0, slowMs = 0;
  int slowEvery = 0;
  bool toHardLimit = false;
};
// Plays `moves` moves on the control from a full clock; returns the clock at the end and the
// least it held after a move.
struct ClockRun {
  int64_t last, least;
};
ClockRun playOnClock(const SpendCase& c, int moves, const MoveCost& cost = MoveCost{}) {
  EXPECT_TRUE(parseLevel(c.level));
  int64_t clock = c.baseMs, least = c.baseMs;
  for (int move = 0; move < moves; ++move) {
    timeControl.ownClockMs.store(int(clock));
    const TimeBudget budget = timeBudget(2 * move - 1);
    EXPECT_LT(budget.maxMs, clock) << c.level << " move " << move;
    clock -= (cost.toHardLimit ? budget.maxMs : budget.targetMs) + cost.costMs;
    if (cost.slowEvery > 0 && move % cost.slowEvery == cost.slowEvery - 1) clock -= cost.slowMs;
    least = clock < least ? clock : least;
    clock += c.incrementMs;
  }
  return ClockRun{clock, least};
}

// Over the first 40 moves of a game with an increment, a move spending exactly its target:
// the clock never runs out and more than half of the base is used, however short the base.
// (A base of one second keeps the reserve's floor, a fifth of it, and spends just under half.)
TEST_F(TimeControlTest, IncrementControlsSpendMostOfTheBase) {
  const SpendCase cases[] = {{" 0 0:02 0.02", 2000, 20},
                             {" 0 0:03 0.03", 3000, 30},
                             {" 0 0:10 0.1", 10000, 100},
                             {" 0 1 0.6", 60000, 600},
                             {" 0 2 12", 120000, 12000}};
  for (const SpendCase& c : cases) {
    const ClockRun run = playOnClock(c, 40);
    EXPECT_GT(run.least, 0) << c.level;
    EXPECT_LT(run.last, c.baseMs / 2) << c.level;
  }
}

// A short conventional control is spent over its moves too: the two-second reserve shrinks
// with the base, so 40 moves in 2 s no longer all move at once.
TEST_F(TimeControlTest, ShortConventionalControlsSpendMostOfTheBase) {
  const SpendCase cases[] = {{" 40 0:02 0", 2000, 0}, {" 40 0:10 0", 10000, 0}, {" 40 1 0", 60000, 0}};
  for (const SpendCase& c : cases) {
    const ClockRun run = playOnClock(c, 40);
    EXPECT_GT(run.least, 0) << c.level;
    EXPECT_LT(run.last, c.baseMs / 2) << c.level;
  }
}

// A long fast game in which every move thinks to its hard limit, costs a few milliseconds more
// and now and then a slow reply: the clock settles near the reserve and comes back to it,
// instead of running down into the last few dozen milliseconds where the next slow reply
// loses on time.
TEST_F(TimeControlTest, FastClocksHoldTheirReserveLateInTheGame) {
  const MoveCost cost{5, 40, 20, true};
  constexpr int64_t HELD_MS = 140;  // the floor of the reserve less one slow reply and a bit
  const SpendCase cases[] = {{" 0 0:01 0.01", 1000, 10}, {" 0 0:02 0.02", 2000, 20}, {" 0 0:03 0.03", 3000, 30}};
  for (const SpendCase& c : cases) {
    const ClockRun run = playOnClock(c, 150, cost);
    EXPECT_GE(run.least, HELD_MS) << c.level;
  }
}

// A book move waits a little before it is sent, never longer than a searched move would take on
// the same clock, and not at all when that is tiny.
TEST_F(TimeControlTest, BookPauseFitsTheBudget) {
  const struct {
    int64_t targetMs, pauseMs;
  } pauses[] = {{1, 0}, {32, 0}, {49, 0}, {50, 50}, {120, 120}, {300, 300}, {14700, 300}, {NO_TIME_LIMIT, 300}};
  for (const auto& p : pauses) EXPECT_EQ(bookMovePauseMs(p.targetMs), p.pauseMs) << p.targetMs;
  const char* levels[] = {" 0 0:01 0.01", " 0 0:02 0.02", " 0 0:10 0.1", " 0 0:02 0", " 40 0:10 0", " 0 5 0"};
  for (const char* level : levels) {
    for (int cs : {-5, 3, 10, 90, 100, 200, 1000, 30000}) {
      Game& game = allocate(level, cs);
      EXPECT_LE(bookMovePauseMs(game.targetTime), game.targetTime) << level << " " << cs;
    }
  }
  // 1 s + 0.01 s with 0.9 s left: a searched move gets 27 ms, a book move no pause at all.
  Game& game = allocate(" 0 0:01 0.01", 90);
  EXPECT_EQ(game.targetTime, 27);
  EXPECT_EQ(bookMovePauseMs(game.targetTime), 0);
}

TEST_F(TimeControlTest, FixedTimeAndDepth) {
  timeControl.msPerMove.store(5000);
  timeControl.depthLimit.store(6);
  Game& game = allocate(" 40 5 0", 100000);
  EXPECT_EQ(game.targetTime, 5000);
  EXPECT_EQ(game.maxTime, 5000);
  EXPECT_EQ(game.depthLimit, 6);
  // A fixed time the clock cannot pay is cut to what it can.
  allocate(" 40 5 0", 300);
  EXPECT_EQ(game.maxTime, 3000 - CLOCK_MARGIN_MS);
}

// NPS: the engine keeps its own clock in node time, started at the control's base, charged
// with nodes over the rate after each move and credited with the increment and a new control.
TEST_F(TimeControlTest, NodeRateKeepsTheClockInNodes) {
  ASSERT_TRUE(parseLevel(" 0 0:10 0.1"));
  timeControl.ownClockMs.store(4321);
  for (const char* bad : {" 0", " -5", "", " x"}) {
    EXPECT_FALSE(parseNodeRate(bad)) << bad;
    EXPECT_EQ(timeControl.nodesPerSecond.load(), 0) << bad;
    EXPECT_EQ(timeControl.ownClockMs.load(), 4321) << bad;
  }
  ASSERT_TRUE(parseNodeRate(" 50000"));
  EXPECT_EQ(timeControl.ownClockMs.load(), 10000);  // 500,000 nodes
  Game& game = testGame();
  game.plyIndex = -1;
  allocateTime(game);
  EXPECT_EQ(game.nodesPerSecond, 50000u);
  EXPECT_EQ(game.targetTime, 225 + 100);  // a fortieth above the reserve, plus the increment
  chargeNodeClock(game.plyIndex, 20000);  // 400 ms charged, 100 ms credited
  EXPECT_EQ(timeControl.ownClockMs.load(), 9700);
  chargeNodeClock(1, 1000000000);  // a clock overspent stays a clock
  EXPECT_EQ(timeControl.ownClockMs.load(), 1);
  // Two moves a control: the second move of each control brings the next base.
  ASSERT_TRUE(parseLevel(" 2 0:10 0"));
  restartNodeClock();
  chargeNodeClock(-1, 50000);
  EXPECT_EQ(timeControl.ownClockMs.load(), 9000);
  chargeNodeClock(1, 50000);
  EXPECT_EQ(timeControl.ownClockMs.load(), 18000);
  // ST under a node rate is a node budget of its own, never cut by the node clock: NPS 1 with
  // ST 20000 searches 20,000 nodes though the control's base holds 10 s, 10,000 nodes' worth.
  ASSERT_TRUE(parseNodeRate(" 1"));
  timeControl.msPerMove.store(20000 * 1000LL);
  allocateTime(game);
  EXPECT_EQ(game.maxTime, 20000 * 1000LL);
  timeControl.msPerMove.store(0);
  clearNodeRate();
  const int clock = timeControl.ownClockMs.load();
  chargeNodeClock(3, 50000);  // the wall clock: TIME alone sets it
  EXPECT_EQ(timeControl.ownClockMs.load(), clock);
}

// A front end that counts the moves to the control itself: its count replaces the ply's, and a
// node limit reaches the think.
TEST_F(TimeControlTest, MovesToGoAndNodeLimit) {
  timeControl.movesToGo.store(2);
  timeControl.nodeLimit.store(12345);
  Game& game = allocate(" 40 5 0", 1000, 10);  // 10 s: (10 - 2) / 2 s a move, not / 35
  EXPECT_EQ(game.targetTime, 4000);
  EXPECT_EQ(game.maxTime, 6000);
  EXPECT_EQ(game.nodeLimit, 12345u);
  timeControl.movesToGo.store(1);
  allocate(" 40 5 0", 1000, 10);
  EXPECT_EQ(game.targetTime, 8000);
  EXPECT_EQ(game.maxTime, 8000);
}

}  // namespace
