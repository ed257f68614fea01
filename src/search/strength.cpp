#include "search/strength.h"

#include <cmath>
#include <iterator>

#include "platform/clock.h"
#include "search/root_moves.h"
#include "search/score.h"

StrengthSetting strengthSetting;

namespace {

// The weakest level searches this many nodes a move; each step of the scale doubles it, up to
// LEVEL_NODE_DOUBLINGS doublings at the top.
constexpr double LEVEL_NODES_AT_MIN = 400.0;
constexpr double LEVEL_NODE_DOUBLINGS = 12.0;
constexpr int LEVEL_LINES = 4;
// Margin and temperature of the choice at the bottom and at the top of the scale (1/400 pawn),
// shrinking geometrically between them.
constexpr double LEVEL_MARGIN_AT_MIN = 200 * 4;
constexpr double LEVEL_MARGIN_AT_MAX = 8 * 4;
constexpr double LEVEL_TEMPERATURE_AT_MIN = 80 * 4;
constexpr double LEVEL_TEMPERATURE_AT_MAX = 3 * 4;

// The strength (0: the smallest budget and the widest choice, 1: the largest and the narrowest)
// that plays at each Elo of the scale, as measured in games (the README's table); straight lines
// between the points. The strengths are those first run, on a straight scale from 1000 to 2400.
struct ScalePoint {
  int elo;
  double strength;
};
constexpr ScalePoint LEVEL_SCALE[] = {{670, 0.0},           {1110, 300 / 1400.0}, {1580, 600 / 1400.0},
                                      {1830, 750 / 1400.0}, {2010, 900 / 1400.0}, {2280, 1200 / 1400.0},
                                      {MAX_LEVEL_ELO, 1.0}};
static_assert(LEVEL_SCALE[0].elo <= MIN_LEVEL_ELO && std::size(LEVEL_SCALE) >= 2);
static_assert(LEVEL_SCALE[std::size(LEVEL_SCALE) - 1].elo == MAX_LEVEL_ELO);

double strengthAt(int elo) {
  size_t i = 1;
  while (i + 1 < std::size(LEVEL_SCALE) && LEVEL_SCALE[i].elo < elo) ++i;
  const ScalePoint a = LEVEL_SCALE[i - 1], b = LEVEL_SCALE[i];
  return a.strength + (b.strength - a.strength) * double(elo - a.elo) / double(b.elo - a.elo);
}

constexpr double DRAW_RANGE = 4294967296.0;  // 2^32: the draws' range

// low at t = 0, high at t = 1, geometric between.
double geometric(double low, double high, double t) { return low * std::pow(high / low, t); }

// The generator's state: splitmix64.
struct LevelRandom {
  uint64_t state;
  bool seeded;
};
LevelRandom levelRandom{0, false};

}  // namespace

bool setStrengthElo(int elo) {
  if (elo < MIN_LEVEL_ELO || elo > MAX_LEVEL_ELO) return false;
  strengthSetting.elo.store(elo);
  return true;
}

void setStrengthLimited(bool on) { strengthSetting.limited.store(on ? 1 : 0); }

LevelPlan levelPlan(int elo) {
  elo = elo < MIN_LEVEL_ELO ? MIN_LEVEL_ELO : elo > MAX_LEVEL_ELO ? MAX_LEVEL_ELO : elo;
  const double t = strengthAt(elo);
  const double nodes = LEVEL_NODES_AT_MIN * std::exp2(LEVEL_NODE_DOUBLINGS * t);
  return LevelPlan{true,
                   elo,
                   uint64_t(nodes),
                   LEVEL_LINES,
                   int(geometric(LEVEL_MARGIN_AT_MIN, LEVEL_MARGIN_AT_MAX, t)),
                   int(geometric(LEVEL_TEMPERATURE_AT_MIN, LEVEL_TEMPERATURE_AT_MAX, t))};
}

LevelPlan currentLevelPlan(bool analysis) {
  if (analysis || strengthSetting.limited.load() == 0) return LevelPlan{false, MAX_LEVEL_ELO, 0, 1, 0, 1};
  return levelPlan(strengthSetting.elo.load());
}

uint64_t levelNodeLimit(const LevelPlan& plan, uint64_t requested) {
  if (!plan.active || (requested != 0 && requested < plan.nodeBudget)) return requested;
  return plan.nodeBudget;
}

int chooseLevelLine(const LevelPlan& plan, const int* scores, int count, uint32_t draw) {
  if (count <= 1 || scores[0] > SCORE_MATE_BOUND) return 0;
  double weight[MAX_SEARCH_LINES];
  double total = 0.0;
  int candidates = 0;
  for (; candidates < count && candidates < MAX_SEARCH_LINES; ++candidates) {
    const int gap = scores[0] - scores[candidates];
    if (gap > plan.margin) break;
    weight[candidates] = std::exp(-double(gap) / double(plan.temperature));
    total += weight[candidates];
  }
  double pick = double(draw) / DRAW_RANGE * total;
  for (int i = 0; i < candidates; ++i) {
    if (pick < weight[i]) return i;
    pick -= weight[i];
  }
  return candidates - 1;
}

void seedLevelRandom(uint64_t seed) { levelRandom = LevelRandom{seed, true}; }

uint32_t nextLevelRandom() {
  if (!levelRandom.seeded) seedLevelRandom(clockSeed());
  uint64_t z = (levelRandom.state += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return uint32_t((z ^ (z >> 31)) >> 32);
}

int playLevelLine(const LevelPlan& plan, Move* rootMoves, int bestScore) {
  const int count = completedLineCount();
  if (count <= 1) return bestScore;
  int scores[MAX_SEARCH_LINES];
  for (int i = 0; i < count; ++i) scores[i] = completedLineScore(i);
  const int chosen = chooseLevelLine(plan, scores, count, nextLevelRandom());
  const Move move = completedLineMove(chosen);
  for (int i = 0; rootMoves[i] != 0; ++i) {
    if (moveCode(rootMoves[i]) != move || isIllegalEntry(rootMoves[i])) continue;
    const Move entry = withScore(rootMoves[i], scores[chosen]);
    for (int k = i; k > 0; --k) rootMoves[k] = rootMoves[k - 1];
    rootMoves[0] = entry;
    publishCompletedLine(chosen);
    return scores[chosen];
  }
  return bestScore;
}
