// Offering moves to the book: annotations, the threshold of the verification and the exceptions file.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "board/move_text.h"
#include "book/book_file.h"
#include "book/exceptions.h"
#include "book/verify.h"
#include "game/game.h"
#include "game/position_key.h"
#include "support/test_game.h"

namespace {

std::string streamText(FILE* f) {
  std::string text;
  rewind(f);
  for (int c; (c = fgetc(f)) != EOF;) text += char(c);
  return text;
}

// Scripted verification: the score the "search" finds, and how often it was asked.
int scriptedScore = 0;
int verifyCalls = 0;
int scripted(Game&, int) {
  ++verifyCalls;
  return scriptedScore;
}

// A build run on temporary streams with verification on and the scripted search.
struct RunFixture {
  BookBuildRun run;
  RunFixture() {
    run.book = tmpfile();
    run.exceptions = tmpfile();
    run.verify = scripted;
    verifyCalls = 0;
  }
  ~RunFixture() {
    fclose(run.book);
    fclose(run.exceptions);
  }
  RunFixture(const RunFixture&) = delete;
  RunFixture& operator=(const RunFixture&) = delete;
  // Plays the coordinate moves from the start and offers each to the book.
  void offer(const char* const* moves, int count, char lastAnnotation = 0) {
    Game& game = testGame();
    for (int i = 0; i < count; ++i) {
      char key[POSITION_KEY_SIZE];
      makePositionKey(game, key, sizeof key);
      ASSERT_EQ(makeGameMove(game, parseCoordinateMove(moves[i], game.sideToMove)), GAME_GOES_ON) << moves[i];
      addBookMove(game, game.lastMoveMade, key, i == count - 1 ? lastAnnotation : ',', run);
    }
  }
  BookEntry entryAfter(const char* const* moves, int count) {
    Game& game = testGame();
    for (int i = 0; i < count; ++i) makeGameMove(game, parseCoordinateMove(moves[i], game.sideToMove));
    char key[POSITION_KEY_SIZE];
    makePositionKey(game, key, sizeof key);
    BookEntry entry;
    EXPECT_TRUE(findBookEntry(run.book, key, entry)) << key;
    return entry;
  }
};

const char* const E4[] = {"e2e4"};
constexpr const char* AFTER_E4 = "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR/ b KQkq -";

}  // namespace

TEST(BookVerify, ThresholdAcceptsItsOwnScoreAndRefusesOneMore) {
  {
    RunFixture f;
    scriptedScore = BOOK_DEFAULT_THRESHOLD;
    f.offer(E4, 1);
    EXPECT_EQ(f.run.movesAdded, 1);
    EXPECT_EQ(f.entryAfter(E4, 0).slot[0].move, parseCoordinateMove("e2e4", WHITE));
    EXPECT_EQ(streamText(f.run.exceptions), "");
  }
  RunFixture f;
  scriptedScore = BOOK_DEFAULT_THRESHOLD + 1;
  testing::internal::CaptureStdout();
  f.offer(E4, 1);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "Bad pos! -0.4025\n");
  EXPECT_EQ(f.run.movesAdded, 0);
  EXPECT_EQ(f.run.movesRefused, 1);
  EXPECT_EQ(streamText(f.run.exceptions), std::string("[") + AFTER_E4 + "] e2e4 -0.4025\r\n");
  // The position before the refused move got its entry all the same, with no move.
  EXPECT_EQ(f.entryAfter(E4, 0).slot[0].move, 0);
  // Offered again: found among the exceptions, not searched.
  testing::internal::CaptureStdout();
  f.offer(E4, 1);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "Found exception\n");
  EXPECT_EQ(verifyCalls, 1);
}

TEST(BookVerify, TwoRoadsToOnePositionShareTheirException) {
  RunFixture f;
  scriptedScore = 1000;
  const char* const first[] = {"e2e4", "e7e5", "g1f3"};
  const char* const second[] = {"g1f3", "e7e5", "e2e4"};
  testing::internal::CaptureStdout();
  f.offer(first, 3);
  f.offer(second, 3);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "Bad pos! -2.5\nFound exception\n");
  EXPECT_EQ(verifyCalls, 1);
}

TEST(BookVerify, StoredMovesAreNeitherSearchedNorCountedAgain) {
  RunFixture f;
  scriptedScore = 0;
  f.offer(E4, 1);
  f.offer(E4, 1);
  EXPECT_EQ(f.run.movesAdded, 1);
  EXPECT_EQ(verifyCalls, 1);
  // Verification off: no search at all.
  f.run.scoreThreshold = BOOK_VERIFY_OFF + 1;
  const char* const d4[] = {"d2d4"};
  f.offer(d4, 1);
  EXPECT_EQ(verifyCalls, 1);
  EXPECT_EQ(f.run.movesAdded, 2);
}

TEST(BookVerify, SearchAtAFixedDepthRefusesAHangingQueen) {
  RunFixture f;
  f.run.verify = nullptr;
  const int savedDisabled = bookDisabled;
  bookDisabled = 1;
  Game& game = testGame();
  const char* const line[] = {"e2e4", "d7d5", "d1g4"};
  char key[POSITION_KEY_SIZE];
  for (const char* m : line) {
    makePositionKey(game, key, sizeof key);
    ASSERT_EQ(makeGameMove(game, parseCoordinateMove(m, game.sideToMove)), GAME_GOES_ON);
  }
  game.depthLimit = 3;
  f.run.searchSeconds = 1000;  // the depth ends the search, never the clock
  testing::internal::CaptureStdout();
  addBookMove(game, game.lastMoveMade, key, 0, f.run);
  const std::string out = testing::internal::GetCapturedStdout();
  bookDisabled = savedDisabled;
  EXPECT_NE(out.find("Bad pos! -"), std::string::npos) << out;
  EXPECT_EQ(f.run.movesRefused, 1);
  EXPECT_NE(streamText(f.run.exceptions).find("] d1g4 -"), std::string::npos);
}

TEST(BookExceptions, KeysAreComparedWholeAndATornLineIsEnded) {
  FILE* f = tmpfile();
  fputs("[abc] e2e4 1\r\n[ab", f);  // the second line was cut off by an interrupted run
  EXPECT_FALSE(isNewException(f, "abc"));
  EXPECT_TRUE(isNewException(f, "ab"));
  EXPECT_TRUE(isNewException(f, "abcd"));
  EXPECT_TRUE(appendException(f, "xyz", parseCoordinateMove("g1f3", WHITE), -200));
  EXPECT_EQ(streamText(f), "[abc] e2e4 1\r\n[ab\r\n[xyz] g1f3 -0.5\r\n");
  EXPECT_FALSE(isNewException(f, "xyz"));
  fclose(f);
}
