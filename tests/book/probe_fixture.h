// Book files for the probe and learning tests: entries made from keys and slots, written to and
// read back from the book in a temporary working directory.
#pragma once
#include <gtest/gtest.h>
#include <unistd.h>

#include <initializer_list>
#include <sstream>
#include <string>
#include <vector>

#include "board/move_text.h"
#include "board/shared_flags.h"
#include "book/book_file.h"
#include "game/game.h"
#include "game/position_key.h"
#include "support/binary_text.h"
#include "support/engine_process.h"
#include "support/test_game.h"

namespace booktest {

// The key of the initial position.
constexpr const char* START_KEY = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR/ w KQkq -";

inline uint16_t mv(const char* text) { return uint16_t(parseCoordinateMove(text, WHITE)); }

inline BookEntry entryFor(const std::string& key, std::initializer_list<BookMoveSlot> slots) {
  BookEntry entry;
  freshBookEntry(key.c_str(), entry);
  int i = 0;
  for (const BookMoveSlot& s : slots) entry.slot[i++] = s;
  return entry;
}

inline std::string recordBytes(const BookEntry& entry) {
  uint8_t bytes[BOOK_ENTRY_SIZE];
  encodeBookEntry(entry, bytes);
  return std::string(reinterpret_cast<const char*>(bytes), sizeof bytes);
}

inline std::string bookFileBytes(const std::vector<BookEntry>& entries) {
  std::string bytes;
  for (const BookEntry& e : entries) bytes += recordBytes(e);
  return bytes;
}

inline std::string gameKey(const Game& game) {
  char key[POSITION_KEY_SIZE];
  makePositionKey(game, key, sizeof key);
  return key;
}

// A root list in the game's order with its scores cleared, as the search hands it over.
inline int rootList(const Game& game, Move* list) {
  int n = 0;
  for (const Move* e = game.moveList; *e; ++e) list[n++] = moveCode(*e);
  list[n] = 0;
  return n;
}

// Plays coordinate moves separated by blanks on a new test game.
inline Game& gameAfter(const char* moves) {
  Game& game = testGame();
  std::istringstream in(moves);
  std::string m;
  while (in >> m) EXPECT_EQ(makeGameMove(game, parseCoordinateMove(m.c_str(), game.sideToMove)), 0) << m;
  return game;
}

// Runs each test in a fresh working directory, where the book file is looked for, with the
// book's process-wide state as a new game leaves it.
struct BookDirTest : ::testing::Test {
  TempDir dir;
  std::string previous;
  void SetUp() override {
    char cwd[4096];
    ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
    previous = cwd;
    ASSERT_EQ(chdir(dir.path.c_str()), 0);
    bookMissesLeft = BOOK_MISS_LIMIT;
    bookDisabled = 0;
    engineState.analyzeMode.store(0);
  }
  void TearDown() override { EXPECT_EQ(chdir(previous.c_str()), 0); }

  void writeBook(const std::vector<BookEntry>& entries, const std::string& tail = "") const {
    dir.write(BOOK_FILE_NAME, bookFileBytes(entries) + tail);
  }
  std::string bookBytes() const { return readFile(dir.file(BOOK_FILE_NAME)); }
  // The slot of entry `index` as the file holds it now.
  BookMoveSlot storedSlot(int index, int slot) const {
    const std::string bytes = bookBytes();
    BookEntry entry;
    EXPECT_GE(bytes.size(), size_t(index + 1) * BOOK_ENTRY_SIZE);
    decodeBookEntry(reinterpret_cast<const uint8_t*>(bytes.data()) + index * BOOK_ENTRY_SIZE, entry);
    return entry.slot[slot];
  }
};

}  // namespace booktest

inline bool operator==(const BookMoveSlot& a, const BookMoveSlot& b) {
  return a.gamesPlayed == b.gamesPlayed && a.points == b.points && a.move == b.move;
}
inline std::ostream& operator<<(std::ostream& os, const BookMoveSlot& s) {
  return os << "{" << s.gamesPlayed << ", " << s.points << ", " << s.move << "}";
}
