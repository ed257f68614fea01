// Result learning: which moves of a finished game are credited, and how the counters saturate.
#include <gtest/gtest.h>

#include "book/book.h"
#include "book/learning.h"
#include "probe_fixture.h"

using namespace booktest;

namespace {

// The key of the position after the moves, and the game moved on past it.
std::string keyAfter(const char* moves) { return gameKey(gameAfter(moves)); }

}  // namespace

using BookLearningTest = BookDirTest;

TEST_F(BookLearningTest, CreditsTheEnginesMovesUpToTheLastBookMove) {
  // Entries for the engine's (White's) positions at plies 0, 2 and 4, and one for Black at ply 1.
  const std::string afterE5 = keyAfter("e2e4 e7e5"), afterNc6 = keyAfter("e2e4 e7e5 g1f3 b8c6"),
                    afterE4 = keyAfter("e2e4");
  writeBook({entryFor(START_KEY, {{0, 0, mv("d2d4")}, {3, 4, mv("e2e4")}}), entryFor(afterE4, {{0, 0, mv("e7e5")}}),
             entryFor(afterE5, {{0, 0, mv("g1f3")}}), entryFor(afterNc6, {{0, 0, mv("f1b5")}})});
  const size_t size = bookBytes().size();

  struct Case {
    int points;
    BookMoveSlot start, knight;
  } cases[] = {
      {BOOK_POINTS_WIN, {4, 6, mv("e2e4")}, {1, 2, mv("g1f3")}},
      {BOOK_POINTS_DRAW, {5, 7, mv("e2e4")}, {2, 3, mv("g1f3")}},
      {BOOK_POINTS_LOSS, {6, 7, mv("e2e4")}, {3, 3, mv("g1f3")}},
  };
  for (const Case& c : cases) {
    // The last book move was White's third half-move; the game went on past it.
    Game& game = gameAfter("e2e4 e7e5 g1f3 b8c6 f1b5 a7a6");
    game.lastBookPly = 2;
    learnFromResult(game, c.points, WHITE);
    EXPECT_EQ(storedSlot(0, 0), (BookMoveSlot{0, 0, mv("d2d4")}));
    EXPECT_EQ(storedSlot(0, 1), c.start);
    EXPECT_EQ(storedSlot(1, 0), (BookMoveSlot{0, 0, mv("e7e5")})) << "the opponent's move";
    EXPECT_EQ(storedSlot(2, 0), c.knight);
    EXPECT_EQ(storedSlot(3, 0), (BookMoveSlot{0, 0, mv("f1b5")})) << "past the last book move";
  }
  EXPECT_EQ(bookBytes().size(), size);
}

TEST_F(BookLearningTest, NeverAddsAPositionNorCreditsAnUnstoredMove) {
  const std::string afterE4 = keyAfter("e2e4");
  writeBook({entryFor(afterE4, {{0, 0, mv("c7c5")}})});
  const std::string before = bookBytes();
  // Black's first move is in no slot, and White's positions are not in the book.
  Game& game = gameAfter("e2e4 e7e5 g1f3");
  game.lastBookPly = 2;
  learnFromResult(game, BOOK_POINTS_WIN, BLACK);
  learnFromResult(game, BOOK_POINTS_WIN, WHITE);
  EXPECT_EQ(bookBytes(), before);
}

TEST_F(BookLearningTest, CreditsNothingWithoutABookMoveOrFromASetUpGame) {
  writeBook({entryFor(START_KEY, {{0, 0, mv("e2e4")}})});
  const std::string before = bookBytes();
  Game& played = gameAfter("e2e4 e7e5");
  played.lastBookPly = -1;
  learnFromResult(played, BOOK_POINTS_WIN, WHITE);
  EXPECT_EQ(bookBytes(), before);
  // Set up from a FEN of the very start position: the history is not the standard game's.
  Game& game = testGameAt("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1");
  ASSERT_EQ(gameKey(game), START_KEY);
  ASSERT_EQ(makeGameMove(game, parseCoordinateMove("e2e4", WHITE)), 0);
  game.lastBookPly = 0;
  learnFromResult(game, BOOK_POINTS_WIN, WHITE);
  EXPECT_EQ(bookBytes(), before);
}

TEST_F(BookLearningTest, ReplaysNoFurtherThanTheMovesMade) {
  // A book move at ply 2 was taken back: only the start position's move still counts.
  writeBook({entryFor(START_KEY, {{0, 0, mv("e2e4")}}), entryFor(keyAfter("e2e4 e7e5"), {{0, 0, mv("g1f3")}})});
  Game& game = gameAfter("e2e4 e7e5 g1f3");
  game.lastBookPly = 2;
  ASSERT_EQ(goToPly(game, PLY_BACK_ONE), 0);
  ASSERT_EQ(goToPly(game, PLY_BACK_ONE), 0);
  learnFromResult(game, BOOK_POINTS_WIN, WHITE);
  EXPECT_EQ(storedSlot(0, 0), (BookMoveSlot{1, 2, mv("e2e4")}));
  EXPECT_EQ(storedSlot(1, 0), (BookMoveSlot{0, 0, mv("g1f3")}));
}

TEST_F(BookLearningTest, ReplayedKeysCarryTheEnPassantSquare) {
  // After 3...f5 White may take en passant: the key the probe used ends in "f6".
  const std::string key = keyAfter("e2e4 d7d5 e4e5 f7f5");
  ASSERT_EQ(key.substr(key.size() - 2), "f6");
  writeBook({entryFor(key, {{0, 0, uint16_t(makeMoveWord(sq("e5"), sq("f6"), MOVE_EN_PASSANT))}})});
  Game& game = gameAfter("e2e4 d7d5 e4e5 f7f5 e5f6");
  game.lastBookPly = 4;
  learnFromResult(game, BOOK_POINTS_DRAW, WHITE);
  EXPECT_EQ(storedSlot(0, 0).gamesPlayed, 1);
  EXPECT_EQ(storedSlot(0, 0).points, 1);
}

TEST_F(BookLearningTest, CountersSaturate) {
  const uint16_t m = mv("e2e4");
  struct Case {
    BookMoveSlot before, after;
    int points;
  } cases[] = {
      {{0xFFFF, 10, m}, {0xFFFF, 12, m}, BOOK_POINTS_WIN}, {{0xFFFE, 0xFFFE, m}, {0xFFFF, 0xFFFE, m}, BOOK_POINTS_WIN},
      {{7, 0xFFFD, m}, {8, 0xFFFF, m}, BOOK_POINTS_WIN},   {{7, 0xFFFD, m}, {8, 0xFFFE, m}, BOOK_POINTS_DRAW},
      {{7, 0xFFFF, m}, {8, 0xFFFF, m}, BOOK_POINTS_WIN},
  };
  for (const Case& c : cases) {
    writeBook({entryFor(START_KEY, {{1, 1, mv("d2d4")}, c.before})});
    updateBookStats(START_KEY, m, c.points);
    EXPECT_EQ(storedSlot(0, 1), c.after) << c.before;
    EXPECT_EQ(storedSlot(0, 0), (BookMoveSlot{1, 1, mv("d2d4")}));
  }
}

TEST_F(BookLearningTest, TornAndRandomFilesAreWrittenOnlyInTheirRecords) {
  const std::string tail = recordBytes(entryFor(START_KEY, {{0, 0, mv("e2e4")}})).substr(0, 64);
  writeBook({entryFor("8/8/8/8/8/8/8/8/ w - -", {}), entryFor(START_KEY, {{0, 0, mv("e2e4")}})}, tail);
  const std::string before = bookBytes();
  Game& game = gameAfter("e2e4");
  game.lastBookPly = 0;
  learnFromResult(game, BOOK_POINTS_WIN, WHITE);
  const std::string after = bookBytes();
  ASSERT_EQ(after.size(), before.size());
  EXPECT_EQ(after.substr(0, BOOK_ENTRY_SIZE), before.substr(0, BOOK_ENTRY_SIZE));
  EXPECT_EQ(after.substr(2 * BOOK_ENTRY_SIZE), tail);
  EXPECT_EQ(storedSlot(1, 0), (BookMoveSlot{1, 2, mv("e2e4")}));

  const std::string noise = randomBytes(777, 88172645u);
  dir.write(BOOK_FILE_NAME, noise);
  learnFromResult(game, BOOK_POINTS_WIN, WHITE);
  EXPECT_EQ(bookBytes(), noise);
}
