// Probing the book: the position key, the weighted choice, and the root's use of a book move.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

#include "board/movegen.h"
#include "book/book.h"
#include "book/learning.h"
#include "probe_fixture.h"
#include "search/driver.h"
#include "search/line_repetition.h"
#include "search/search_thread.h"
#include "search/ttable.h"

using namespace booktest;

namespace {

int probeCalls = 0;
bool countingProbe(Move*) {
  ++probeCalls;
  return false;
}

}  // namespace

// A ponder search's root lies past the game's position: only the search of the game's own
// position asks the book.
TEST(BookSearch, APonderSearchDoesNotAskTheBook) {
  Game& game = testGame();
  ASSERT_TRUE(ensureTablesAllocated());
  engineState.postThinking.store(0);
  engineState.stopRequest.store(0);
  setBookProbe(countingProbe);
  const Move predicted[] = {0, mv("e2e4"), 0};
  const int callsAfter[] = {1, 1, 2};
  for (int i = 0; i < 3; ++i) {
    Move list[MOVE_LIST_SIZE];
    rootList(game, list);
    Position root = game.position;
    exportPosition(game, root);
    copyRepetitionTable(&mainSearch.repetition, game.repetition);
    searchPosition(
        SearchRequest{WHITE, list, -SCORE_INFINITE, 200, 1, NO_TIME_LIMIT, NO_TIME_LIMIT, 1, 1, &root, predicted[i]});
    EXPECT_EQ(probeCalls, callsAfter[i]) << "search " << i;
  }
  setBookProbe(nullptr);
}

TEST(BookKey, InitialPositionFromGameAndReplay) {
  EXPECT_EQ(gameKey(testGame()), START_KEY);
  EXPECT_EQ(strlen(START_KEY), 53u);
  Position start{};
  setStartPieces(start);
  char key[POSITION_KEY_SIZE];
  makeReplayKey(start, WHITE, 0, key, sizeof key);
  EXPECT_STREQ(key, START_KEY);
}

TEST(BookChoice, TicketsPerSlot) {
  struct Case {
    BookMoveSlot slot;
    int tickets;
  } cases[] = {
      {{0, 0, 1}, 6},            // untried
      {{4, 0, 1}, 1},            // lost every game
      {{4, 8, 1}, 11},           // won every game
      {{4, 4, 1}, 6},            // half the points
      {{3, 2, 1}, 4},            // 5 * 2 div 3
      {{1, 500, 1}, 11},         // a foreign file's points beyond two a game: clamped
      {{0xFFFF, 0xFFFF, 1}, 6},  // saturated counters
  };
  for (const Case& c : cases) EXPECT_EQ(bookTickets(c.slot), c.tickets) << c.slot;
}

TEST(BookChoice, SeededDrawsFollowTheTicketLayout) {
  const uint16_t lost = mv("d2d4"), won = mv("e2e4"), a = mv("g1f3"), b = mv("c2c4"), c = mv("b1c3");
  struct Case {
    BookEntry entry;
    int tickets[BOOK_SLOT_COUNT];  // owned by the used slots in slot order
  } cases[] = {
      {entryFor(START_KEY, {{3, 0, lost}, {3, 6, won}}), {1, 11}},
      {entryFor(START_KEY, {{0, 0, a}, {0, 0, b}, {0, 0, c}}), {6, 6, 6}},
  };
  constexpr int DRAWS = 1200;
  for (const Case& cs : cases) {
    int total = 0, used = 0;
    while (used < BOOK_SLOT_COUNT && cs.tickets[used]) total += cs.tickets[used++];
    int expected[BOOK_SLOT_COUNT] = {}, seen[BOOK_SLOT_COUNT] = {};
    srand(12345);
    for (int d = 0; d < DRAWS; ++d) {
      int r = rand() % total, s = 0;
      while (r >= cs.tickets[s]) r -= cs.tickets[s++];
      ++expected[s];
    }
    srand(12345);
    for (int d = 0; d < DRAWS; ++d) {
      const uint16_t m = chooseBookMove(cs.entry);
      int s = 0;
      while (s < used && cs.entry.slot[s].move != m) ++s;
      ASSERT_LT(s, used) << "a move outside the used slots";
      ++seen[s];
    }
    for (int s = 0; s < used; ++s) {
      EXPECT_EQ(seen[s], expected[s]) << "slot " << s;
      // The generator's draws spread as the tickets do (within a third of the share).
      const int share = DRAWS * cs.tickets[s] / total;
      EXPECT_NEAR(seen[s], share, share / 3 + 5) << "slot " << s;
    }
  }
}

TEST(BookChoice, MovesEndAtTheFirstEmptySlot) {
  EXPECT_EQ(chooseBookMove(entryFor(START_KEY, {})), 0);
  EXPECT_EQ(chooseBookMove(entryFor(START_KEY, {{0, 0, 0}, {5, 10, mv("e2e4")}})), 0);
  const BookEntry gap = entryFor(START_KEY, {{0, 0, mv("d2d4")}, {0, 0, 0}, {9, 18, mv("e2e4")}});
  srand(1);
  for (int d = 0; d < 50; ++d) EXPECT_EQ(chooseBookMove(gap), mv("d2d4"));
}

using BookProbeTest = BookDirTest;

TEST_F(BookProbeTest, PlaysTheStoredMoveFirstAndRecordsItsPly) {
  Game& game = gameAfter("e2e4 e7e5");
  writeBook({entryFor(START_KEY, {{0, 0, mv("d2d4")}}), entryFor(gameKey(game), {{0, 0, mv("g1f3")}})});
  game.lastBookPly = -1;
  Move list[MOVE_LIST_SIZE];
  rootList(game, list);
  ASSERT_TRUE(tryBookMove(game, list));
  EXPECT_EQ(moveCode(list[0]), mv("g1f3"));
  EXPECT_EQ(game.lastBookPly, 2);
  EXPECT_EQ(bookMissesLeft, BOOK_MISS_LIMIT);
}

TEST_F(BookProbeTest, MatchesOnSquaresAndSkipsIllegalEntries) {
  // The stored promotion is a queen's; the first root move on its squares is taken.
  Game& game = testGameAt("4k3/P7/8/8/8/8/8/4K3 w - - 0 1");
  writeBook({entryFor(gameKey(game), {{0, 0, uint16_t(makeMoveWord(sq("a7"), sq("a8"), MOVE_PROMOTE_QUEEN))}})});
  Move list[] = {makeMoveWord(sq("e1"), sq("d1")), makeMoveWord(sq("a7"), sq("a8"), MOVE_PROMOTE_KNIGHT), 0};
  ASSERT_TRUE(tryBookMove(game, list));
  EXPECT_EQ(moveCode(list[0]), makeMoveWord(sq("a7"), sq("a8"), MOVE_PROMOTE_KNIGHT));

  // The only entry on the book move's squares is marked illegal: no book move and no miss.
  Move marked[] = {makeMoveWord(sq("e1"), sq("d1")), makeMoveWord(sq("a7"), sq("a8")) | MOVE_ILLEGAL, 0};
  game.lastBookPly = -1;
  EXPECT_FALSE(tryBookMove(game, marked));
  EXPECT_EQ(moveCode(marked[0]), makeMoveWord(sq("e1"), sq("d1")));
  EXPECT_EQ(game.lastBookPly, -1);
  EXPECT_EQ(bookMissesLeft, BOOK_MISS_LIMIT);
}

TEST_F(BookProbeTest, MissesStopTheProbesUntilANewGame) {
  Game& game = testGame();
  Move list[MOVE_LIST_SIZE];
  rootList(game, list);
  // No file, then an entry without moves: each probe is a miss.
  for (int i = 0; i < BOOK_MISS_LIMIT / 2; ++i) EXPECT_FALSE(tryBookMove(game, list));
  writeBook({entryFor(START_KEY, {{0, 0, 0}, {0, 0, mv("e2e4")}})});
  for (int i = BOOK_MISS_LIMIT / 2; i < BOOK_MISS_LIMIT; ++i) EXPECT_FALSE(tryBookMove(game, list));
  EXPECT_EQ(bookMissesLeft, 0);
  // Out of misses, a good entry is no longer read.
  writeBook({entryFor(START_KEY, {{0, 0, mv("e2e4")}})});
  EXPECT_FALSE(tryBookMove(game, list));
  EXPECT_EQ(bookMissesLeft, 0);
  newGame(game);
  listGameMoves(game);
  EXPECT_TRUE(tryBookMove(game, list));
}

TEST_F(BookProbeTest, NotConsultedWhenDisabledOrAnalysing) {
  Game& game = testGame();
  writeBook({entryFor(START_KEY, {{0, 0, mv("e2e4")}})});
  Move list[MOVE_LIST_SIZE];
  rootList(game, list);
  engineState.analyzeMode.store(1);
  EXPECT_FALSE(tryBookMove(game, list));
  engineState.analyzeMode.store(0);
  bookDisabled = 1;
  EXPECT_FALSE(tryBookMove(game, list));
  bookDisabled = 0;
  EXPECT_EQ(bookMissesLeft, BOOK_MISS_LIMIT);
  EXPECT_EQ(game.lastBookPly, -1);
}

// Files this program did not write whole: the documented outcome, and the file left alone.
TEST_F(BookProbeTest, TornAndRandomFiles) {
  Game& game = testGame();
  Move list[MOVE_LIST_SIZE];
  rootList(game, list);
  const std::string whole = recordBytes(entryFor(START_KEY, {{0, 0, mv("e2e4")}}));

  // A record cut short is absent: a miss.
  writeBook({}, whole.substr(0, 60));
  EXPECT_FALSE(tryBookMove(game, list));
  EXPECT_EQ(bookMissesLeft, BOOK_MISS_LIMIT - 1);

  // A whole record before a torn tail is found.
  writeBook({entryFor("8/8/8/8/8/8/8/8/ w - -", {{0, 0, mv("a2a3")}}), entryFor(START_KEY, {{0, 0, mv("e2e4")}})},
            whole.substr(0, 37));
  EXPECT_TRUE(tryBookMove(game, list));
  EXPECT_EQ(moveCode(list[0]), mv("e2e4"));

  // Random bytes, with a length that is no multiple of a record.
  const std::string noise = randomBytes(4321, 2463534242u);
  dir.write(BOOK_FILE_NAME, noise);
  bookMissesLeft = BOOK_MISS_LIMIT;
  rootList(game, list);
  EXPECT_FALSE(tryBookMove(game, list));
  EXPECT_EQ(bookMissesLeft, BOOK_MISS_LIMIT - 1);
  EXPECT_EQ(bookBytes(), noise);
}
