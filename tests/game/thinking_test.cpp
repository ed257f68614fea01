// Time allocation, the resign rule and the ponder bookkeeping of the thinking control.
#include <gtest/gtest.h>

#include <cstring>
#include <sstream>
#include <string>

#include "board/shared_flags.h"
#include "game/game.h"
#include "game/notation.h"
#include "game/thinking.h"
#include "search/driver.h"
#include "search/pv.h"
#include "search/ttable.h"
#include "support/test_game.h"

namespace {

Game& freshGame() { return testGame(); }

TEST(Thinking, ResignRuleCounting) {
  Game& game = freshGame();
  // Ten pawns down on three consecutive moves; -3999 in between resets the count.
  EXPECT_FALSE(applyResignRule(game, -4100));
  EXPECT_FALSE(applyResignRule(game, -4100));
  EXPECT_FALSE(applyResignRule(game, -3999));
  EXPECT_FALSE(applyResignRule(game, -4100));
  EXPECT_FALSE(applyResignRule(game, -4100));
  EXPECT_TRUE(applyResignRule(game, -4200));
  EXPECT_FALSE(applyResignRule(game, -4200));  // only when the count is exactly 3
  // Being mated: counts only while the score keeps falling, resigns at exactly 7.
  game.resignCount = 0;
  game.lastScore = 0;
  int s = -32690;
  EXPECT_FALSE(applyResignRule(game, s));  // -32690 < 0: count 1
  for (int i = 2; i <= 6; ++i) EXPECT_FALSE(applyResignRule(game, --s)) << i;
  EXPECT_FALSE(applyResignRule(game, s));  // not lower: reset
  EXPECT_EQ(game.resignCount, 0);
  for (int i = 1; i <= 6; ++i) EXPECT_FALSE(applyResignRule(game, --s));
  EXPECT_TRUE(applyResignRule(game, --s));
}

TEST(Thinking, BooklessFirstThinkGivesALegalMove) {
  Game& game = freshGame();
  listGameMoves(game);
  game.targetTime = game.maxTime = NO_TIME_LIMIT;
  game.depthLimit = 3;
  engineState.stopRequest.store(0);
  const int r = think(game).word;
  engineState.stopRequest.store(0);
  EXPECT_NE(moveScore(Move(r)), SCORE_BOOK);
  EXPECT_TRUE(moveIsListed(Move(r), game.moveList));
  EXPECT_EQ(makeGameMove(game, moveCode(Move(r))), GAME_GOES_ON);
  // The variation's second and third moves became the ponder move and reply.
  EXPECT_NE(game.ponderMove, 0u);
  EXPECT_EQ(game.ponderDepth, 2);
}

TEST(Thinking, PonderHitAfterLongEnoughPlaysTheReplyAtOnce) {
  Game& game = freshGame();
  listGameMoves(game);
  const Move e4 = makeMoveWord(12, 28), e5 = makeMoveWord(52, 36), nf3 = makeMoveWord(6, 21);
  ASSERT_EQ(makeGameMove(game, e4), GAME_GOES_ON);
  ASSERT_EQ(makeGameMove(game, e5), GAME_GOES_ON);
  game.ponderMove = e5;
  game.ponderReply = nf3;
  game.ponderTime = 5000;  // pondered five seconds
  game.ponderDepth = 7;
  game.targetTime = 3000;  // three seconds to think
  game.maxTime = 4500;
  const uint64_t before = searchDisplay.nodeCount.load();
  const ThinkResult r = think(game);
  EXPECT_EQ(r.word, int(nf3));  // score half 0
  EXPECT_FALSE(r.fromBook);
  EXPECT_EQ(searchDisplay.nodeCount.load(), before);  // nothing was searched
  EXPECT_EQ(game.ponderMove, 0u);
  EXPECT_EQ(game.ponderDepth, 6);
}

TEST(Thinking, PonderLinesStartWithThePredictedMove) {
  ASSERT_TRUE(ensureTablesAllocated());
  Game& game = freshGame();
  listGameMoves(game);
  ASSERT_EQ(makeGameMove(game, makeMoveWord(12, 28)), GAME_GOES_ON);  // the engine played e2e4
  game.ponderMove = makeMoveWord(52, 36);                             // and expects e7e5
  game.ponderReply = 0;
  game.depthLimit = 3;
  engineState.stopRequest.store(0);
  engineState.postThinking.store(1);
  testing::internal::CaptureStdout();
  const int reply = ponder(game);
  const std::string out = testing::internal::GetCapturedStdout();
  engineState.postThinking.store(0);
  engineState.stopRequest.store(0);
  ASSERT_NE(reply, 0);
  char replyText[8];
  coordinateText(Move(reply), replyText);
  // Each line: depth, score, time, nodes, then e7e5 and the reply searched; the last shows the reply found.
  std::istringstream lines(out);
  std::string line, second;
  int count = 0;
  while (std::getline(lines, line)) {
    std::istringstream fields(line);
    std::string depth, score, time, nodes, first;
    fields >> depth >> score >> time >> nodes >> first >> second;
    EXPECT_EQ(first, "e7e5") << line;
    ++count;
  }
  EXPECT_GT(count, 0);
  EXPECT_EQ(second, replyText) << out;
}

// The ponder prediction comes from the played move's own line: a line that starts with another
// move (a root move that only tied the one played) predicts nothing and is dropped.
TEST(Thinking, PonderPredictionOnlyFromThePlayedMovesLine) {
  Game& game = freshGame();
  const Move a = 0x0101, b = 0x0202, c = 0x0303, d = 0x0404;
  const Move line[] = {a, b, c, d, 0};
  for (Move played : {a, d}) {
    lockMutex(pvMutex);
    memset(currentPV, 0, sizeof currentPV);
    memcpy(currentPV, line, sizeof line);
    unlockMutex(pvMutex);
    afterSearch(game, 6, played);
    const bool own = played == a;
    EXPECT_EQ(game.ponderMove, own ? b : 0u);
    EXPECT_EQ(game.ponderReply, own ? c : 0u);
    EXPECT_EQ(currentPV[0], own ? c : 0u) << "the line left for the ponder search starts at the reply";
    EXPECT_EQ(game.ponderDepth, 5);
  }
  memset(currentPV, 0, sizeof currentPV);
}

TEST(Thinking, MoveToFrontAndListing) {
  Move list[] = {0x00050001u, 0x00070002u, 0x8003u, 0};
  EXPECT_TRUE(moveIsListed(0x0002, list));
  EXPECT_FALSE(moveIsListed(0x0003, list));  // an illegal entry never matches a legal move
  moveToFront(0x0002, list);
  EXPECT_EQ(list[0], 0x0002u);
  EXPECT_EQ(list[1], 0x00050001u);
  moveToFront(0x0009, list);
  EXPECT_EQ(list[0], 0x0002u);
}

}  // namespace

// The pause before pondering gives way to a waiting stop at once (the opponent replied while
// it ran), and otherwise runs its tenth of a second.
TEST(Thinking, PauseBeforePonderingGivesWayToAStop) {
  engineState.stopPending.store(1);
  EXPECT_EQ(pauseBeforePondering(), 0);
  engineState.stopPending.store(0);
  EXPECT_EQ(pauseBeforePondering(), 100);
}
