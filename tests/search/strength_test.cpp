// Strength levels: the plan of each level, the weighted choice among the near-best lines,
// and whole searches at a level (its node budget, the lines it may play).
#include <algorithm>
#include <set>

#include "board/move_text.h"
#include "search/pv.h"
#include "search/root_moves.h"
#include "search/score.h"
#include "search/search_style.h"
#include "search/strength.h"
#include "search_fixture.h"

namespace {

constexpr uint32_t DRAW_TOP = 0xFFFFFFFFu;
// Draws spread evenly over the range.
constexpr int DRAW_STEPS = 64;
uint32_t evenDraw(int i) { return uint32_t(uint64_t(i) * (uint64_t(DRAW_TOP) + 1) / DRAW_STEPS); }

// The level in force for the length of a test; full strength again afterwards.
struct LevelScope {
  explicit LevelScope(int elo) {
    setStrengthLimited(true);
    EXPECT_TRUE(setStrengthElo(elo));
  }
  ~LevelScope() {
    setStrengthLimited(false);
    setStrengthElo(MAX_LEVEL_ELO);
  }
};

constexpr const char* OPEN_GAME = "r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq - 2 3";

}  // namespace

// Budgets grow with the level, the margin and the temperature shrink; values off the scale
// are clamped to it, and the setting refuses them.
TEST(Strength, PlansGrowWithTheLevel) {
  LevelPlan previous = levelPlan(MIN_LEVEL_ELO);
  EXPECT_TRUE(previous.active);
  EXPECT_GT(previous.lines, 1);
  for (int elo = MIN_LEVEL_ELO + 100; elo <= MAX_LEVEL_ELO; elo += 100) {
    const LevelPlan p = levelPlan(elo);
    EXPECT_GT(p.nodeBudget, previous.nodeBudget) << elo;
    EXPECT_LE(p.margin, previous.margin) << elo;
    EXPECT_LE(p.temperature, previous.temperature) << elo;
    EXPECT_GT(p.temperature, 0) << elo;
    previous = p;
  }
  EXPECT_GT(levelPlan(MAX_LEVEL_ELO).nodeBudget, 500 * levelPlan(MIN_LEVEL_ELO).nodeBudget);
  EXPECT_LT(levelPlan(MAX_LEVEL_ELO).margin, levelPlan(MIN_LEVEL_ELO).margin / 10);
  EXPECT_EQ(levelPlan(0).nodeBudget, levelPlan(MIN_LEVEL_ELO).nodeBudget);
  EXPECT_EQ(levelPlan(99999).nodeBudget, levelPlan(MAX_LEVEL_ELO).nodeBudget);

  for (int bad : {MIN_LEVEL_ELO - 1, MAX_LEVEL_ELO + 1, -5}) EXPECT_FALSE(setStrengthElo(bad)) << bad;
  EXPECT_EQ(strengthSetting.elo.load(), MAX_LEVEL_ELO);
  // Off, or in analysis, the search is the full-strength one.
  EXPECT_FALSE(currentLevelPlan(false).active);
  {
    LevelScope level(1500);
    EXPECT_TRUE(currentLevelPlan(false).active);
    EXPECT_EQ(currentLevelPlan(false).elo, 1500);
    EXPECT_FALSE(currentLevelPlan(true).active);
  }
  // The budget within the limit a search was sent: the smaller one holds.
  const LevelPlan weak = levelPlan(MIN_LEVEL_ELO);
  const LevelPlan off = currentLevelPlan(false);
  EXPECT_EQ(levelNodeLimit(weak, 0), weak.nodeBudget);
  EXPECT_EQ(levelNodeLimit(weak, weak.nodeBudget * 10), weak.nodeBudget);
  EXPECT_EQ(levelNodeLimit(weak, 7), 7u);
  EXPECT_EQ(levelNodeLimit(off, 0), 0u);
  EXPECT_EQ(levelNodeLimit(off, 5000), 5000u);
}

// Only lines within the margin of the best are played; the best is the likeliest; a mate
// found and a single line are always played.
TEST(Strength, TheChoiceStaysAmongTheNearBestLines) {
  struct Case {
    int elo;
    int scores[4];
    int count;
    int lastCandidate;  // the worst line that may be played
  };
  const LevelPlan weakest = levelPlan(MIN_LEVEL_ELO), strongest = levelPlan(MAX_LEVEL_ELO);
  const Case cases[] = {
      // Four lines within the weakest margin; the fourth just outside it.
      {MIN_LEVEL_ELO, {100, 60, 20, 100 - weakest.margin}, 4, 3},
      {MIN_LEVEL_ELO, {100, 60, 20, 99 - weakest.margin}, 4, 2},
      // A piece ahead is never given away, whatever the level.
      {MIN_LEVEL_ELO, {1300, 0, -10, -20}, 4, 0},
      // At the top the same spread leaves the best alone.
      {MAX_LEVEL_ELO, {100, 100 - strongest.margin - 1, 20, 0}, 4, 0},
      // A mate in hand is played at any level; a single line is the move.
      {MIN_LEVEL_ELO, {mateIn(5), mateIn(7), 0, -10}, 4, 0},
      {MIN_LEVEL_ELO, {50, 0, 0, 0}, 1, 0},
  };
  for (const Case& c : cases) {
    const LevelPlan plan = levelPlan(c.elo);
    std::set<int> chosen;
    int bestCount = 0;
    for (int i = 0; i < DRAW_STEPS; ++i) {
      const int k = chooseLevelLine(plan, c.scores, c.count, evenDraw(i));
      chosen.insert(k);
      bestCount += k == 0;
    }
    chosen.insert(chooseLevelLine(plan, c.scores, c.count, DRAW_TOP));
    EXPECT_EQ(*chosen.rbegin(), c.lastCandidate) << c.elo << " " << c.scores[0] << " " << c.scores[3];
    EXPECT_EQ(int(chosen.size()), c.lastCandidate + 1) << c.elo << " " << c.scores[0];
    EXPECT_GT(bestCount, DRAW_STEPS / (c.lastCandidate + 1) - 1) << c.elo << " " << c.scores[0];
  }
  // The same spread of lines is played further from the best at a weak level than a strong one.
  const int spread[4] = {100, 80, 60, 40};
  int weakBest = 0, strongBest = 0;
  for (int i = 0; i < DRAW_STEPS; ++i) {
    weakBest += chooseLevelLine(levelPlan(MIN_LEVEL_ELO), spread, 4, evenDraw(i)) == 0;
    strongBest += chooseLevelLine(levelPlan(2000), spread, 4, evenDraw(i)) == 0;
  }
  EXPECT_LT(weakBest, strongBest);
  EXPECT_LT(weakBest, DRAW_STEPS / 2);
}

TEST(Strength, AFixedSeedGivesTheSameDraws) {
  uint32_t first[8], again[8];
  seedLevelRandom(42);
  for (uint32_t& d : first) d = nextLevelRandom();
  seedLevelRandom(42);
  for (uint32_t& d : again) d = nextLevelRandom();
  EXPECT_TRUE(std::equal(first, first + 8, again));
  seedLevelRandom(43);
  EXPECT_NE(nextLevelRandom(), first[0]);
  EXPECT_EQ(std::set<uint32_t>(first, first + 8).size(), 8u);
}

// A search at a level stops at its node budget, reports several lines and plays one of the
// near-best; over a few seeds the weakest level plays more than the best line, while a
// hanging queen is taken at every level and seed.
TEST(Strength, ASearchAtALevelPlaysANearBestLineWithinItsBudget) {
  std::set<Move> played;
  for (int elo : {MIN_LEVEL_ELO, 1600, 1900}) {
    LevelScope level(elo);
    const LevelPlan plan = levelPlan(elo);
    for (uint64_t seed = 1; seed <= 6; ++seed) {
      seedLevelRandom(seed);
      Game& game = gameFromFen(OPEN_GAME);
      const SearchResult r = searchToDepth(game, 30);
      EXPECT_LE(searchDisplay.nodeCount.load(), plan.nodeBudget + NODE_LIMIT_POLL_NODES) << elo;
      const int count = completedLineCount();
      ASSERT_EQ(count, plan.lines) << elo;
      int found = -1;
      for (int i = 0; i < count; ++i)
        if (completedLineMove(i) == r.move) found = i;
      ASSERT_GE(found, 0) << elo << " seed " << seed;
      EXPECT_GE(completedLineScore(found), completedLineScore(0) - plan.margin) << elo;
      EXPECT_EQ(r.score, completedLineScore(found));
      // The line shown and predicted is the one played.
      EXPECT_EQ(moveCode(publishedPV[0]), r.move) << elo;
      if (elo == MIN_LEVEL_ELO) played.insert(r.move);
    }
  }
  EXPECT_GT(played.size(), 1u);

  // The black queen on d4 hangs to the knight.
  for (int elo : {MIN_LEVEL_ELO, 1600, 2000}) {
    LevelScope level(elo);
    for (uint64_t seed = 1; seed <= 4; ++seed) {
      seedLevelRandom(seed);
      Game& game = gameFromFen("rnb1kbnr/pppp1ppp/8/4p3/3q4/5N2/PPPPPPPP/RNBQKB1R w KQkq - 0 3");
      const SearchResult r = searchToDepth(game, 30);
      char text[8];
      coordinateText(r.move, text);
      EXPECT_STREQ(text, "f3d4") << elo << " seed " << seed;
    }
  }
}

// A level plays with the hand-written evaluation (its scale was measured with it): the same
// nodes and move whichever evaluation is chosen, where full strength tells them apart.
TEST(Strength, ALevelPlaysWithTheHandWrittenEvaluation) {
  searchStyle.store(SEARCH_SELECTIVE);
  auto search = [](int evaluation) {
    evaluationChoice.store(evaluation);
    seedLevelRandom(3);
    Game& game = gameFromFen(OPEN_GAME);
    const SearchResult r = searchToDepth(game, 8);
    return std::make_pair(searchDisplay.nodeCount.load(), r.move);
  };
  {
    LevelScope level(1600);
    EXPECT_EQ(search(EVALUATION_NETWORK), search(EVALUATION_HANDWRITTEN));
  }
  EXPECT_NE(search(EVALUATION_NETWORK).first, search(EVALUATION_HANDWRITTEN).first);
}
