// Strength levels: the engine as a weaker player on request. A level searches a node budget
// per move that grows with its Elo, several root lines at once, and plays one of the near-best
// lines by weighted chance; the margin and the spread of that choice shrink as the level rises.
#pragma once
#include <atomic>
#include <cstdint>

#include "board/position.h"

// The scale of the levels (Fairy-Max 5.0b taken as 2000 on it); the top is the strongest level,
// some 160 points below full strength.
constexpr int MIN_LEVEL_ELO = 1000;
constexpr int MAX_LEVEL_ELO = 2330;

// Written by the front end between searches (options, configuration); the driver reads them
// once per search.
struct StrengthSetting {
  std::atomic<int> limited{0};  // 1: play at the level's Elo; 0: full strength
  std::atomic<int> elo{MAX_LEVEL_ELO};
};
extern StrengthSetting strengthSetting;

// Sets the level's Elo; false (and no change) outside [MIN_LEVEL_ELO, MAX_LEVEL_ELO].
bool setStrengthElo(int elo);
void setStrengthLimited(bool on);

// How a search at one level is run and its move chosen. Scores in the search's units.
struct LevelPlan {
  bool active;  // false: full strength, nothing below applies
  int elo;
  uint64_t nodeBudget;  // nodes a move may take
  int lines;            // root lines searched each with a full window
  int margin;           // a line is a candidate when its score is at most this below the best
  int temperature;      // a candidate's weight is exp(-(best - score) / temperature)
};
// The plan of a level (elo clamped to the scale); active.
LevelPlan levelPlan(int elo);
// The plan in force for the next search: inactive at full strength and in analysis.
LevelPlan currentLevelPlan(bool analysis);

// The node limit of a search asked for `requested` nodes (0 none) under the plan.
uint64_t levelNodeLimit(const LevelPlan& plan, uint64_t requested);

// The line a level plays among `count` lines scored best first: a candidate chosen in
// proportion to its weight, `draw` a uniform number in [0, 2^32). A mate found is played.
int chooseLevelLine(const LevelPlan& plan, const int* scores, int count, uint32_t draw);

// The levels' pseudo-random numbers, owned by the search thread: seeded from the clock on the
// first draw, or by seedLevelRandom (the same seed gives the same draws).
void seedLevelRandom(uint64_t seed);
uint32_t nextLevelRandom();

// After a level's search: plays a chosen line of the last complete iteration, moving its move
// to the front of `rootMoves` and publishing its line; returns its score, or `bestScore` when
// the best line stays.
int playLevelLine(const LevelPlan& plan, Move* rootMoves, int bestScore);
