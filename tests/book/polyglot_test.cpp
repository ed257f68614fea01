// Polyglot books: the key, the entry and move words, a book written by another program played
// move for move, and files that must never be played from.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>

#include "book/book.h"
#include "book/learning.h"
#include "book/polyglot.h"
#include "files/setup.h"
#include "game/thinking.h"
#include "probe_fixture.h"

using namespace booktest;

namespace {

const std::string DATA = std::string(QUILLON_TEST_DATA) + "/polyglot/";
// Written once by `polyglot make-book -pgn make_book_games.pgn -bin make_book_games.bin -min-game 1`
// (Debian's polyglot 2.0.4): a move is stored with 2 a win and 1 a draw, a lost one not at all.
const std::string MAKE_BOOK = DATA + "make_book_games.bin";
constexpr int MAKE_BOOK_ENTRIES = 27;

// The games of make_book_games.pgn as coordinate moves, with the points each side scored.
struct FixtureGame {
  const char* moves;
  int whitePoints, blackPoints;
};
const FixtureGame fixtureGames[] = {
    {"e2e4 e7e6 e4e5 d7d5 e5d6 f8d6 g1f3 g8f6 f1d3 e8g8 e1g1 b8c6 c2c3 e6e5", 1, 1},  // castling, en passant
    {"d2d4 d7d5 b1c3 b8c6 c1f4 c8f5 d1d2 d8d7 e1c1 e8c8", 0, 2},                      // long castling
    {"a2a4 b7b5 a4b5 a7a6 b5a6 c8b7 a6b7 b8c6 b7a8n d8a8", 2, 0},                     // under-promotion
    {"e2e4 c7c5 g1f3 d7d6 d2d4 c5d4 f3d4 g8f6", 2, 0},
};

std::vector<std::string> words(const char* text) {
  std::istringstream in(text);
  std::vector<std::string> out;
  for (std::string w; in >> w;) out.push_back(w);
  return out;
}

// The game move a coordinate text names in the game's position (castling and promotion whole).
Move listedMove(const Game& game, const std::string& text) {
  char buf[8];
  for (const Move* e = game.moveList; *e; ++e) {
    coordinateText(*e, buf);
    std::string t = buf;
    for (char& c : t) c = char(tolower(c));
    if (!isIllegalEntry(*e) && t == text) return moveCode(*e);
  }
  const Move castle = parseCoordinateMove(text.c_str(), game.sideToMove);
  return moveIsListed(castle, game.moveList) ? moveCode(castle) : 0;
}

// The weight of each move stored for each key, as the games give them.
using Weights = std::map<uint64_t, std::map<Move, int>>;
Weights expectedWeights() {
  Weights w;
  for (const FixtureGame& g : fixtureGames) {
    Game& game = testGame();
    for (const std::string& m : words(g.moves)) {
      const Move move = listedMove(game, m);
      EXPECT_NE(move, 0u) << m;
      const int points = game.sideToMove == WHITE ? g.whitePoints : g.blackPoints;
      if (points > 0) w[polyglotGameKey(game)][move] += points;
      EXPECT_GE(makeGameMove(game, move), 0) << m;
    }
  }
  return w;
}

std::vector<std::string> notices;
void keepNotice(const char* text) { notices.push_back(text); }

struct PolyglotTest : BookDirTest {
  void SetUp() override {
    BookDirTest::SetUp();
    notices.clear();
    setBookNotice(keepNotice);
  }
  void TearDown() override {
    setBookNotice(nullptr);
    setPlayBookPath("");
    BookDirTest::TearDown();
  }
  // One search's book question at the game's position: the move put first, or 0.
  static Move bookAnswer(Game& game) {
    Move list[MOVE_LIST_SIZE];
    rootList(game, list);
    bookMissesLeft = BOOK_MISS_LIMIT;
    return tryBookMove(game, list) ? moveCode(list[0]) : 0;
  }
};

std::string entryBytes(uint64_t key, uint16_t move, uint16_t weight) {
  uint8_t bytes[POLYGLOT_ENTRY_SIZE];
  encodePolyglotEntry(PolyglotEntry{key, move, weight, 0}, bytes);
  return std::string(reinterpret_cast<const char*>(bytes), sizeof bytes);
}

uint16_t bookMove(const char* from, const char* to, int promotion = 0) {
  return uint16_t(sq(to) | sq(from) << 6 | promotion << 12);
}

}  // namespace

TEST(PolyglotKey, TheFormatsCheckKeys) {
  std::ifstream in(DATA + "keys.tsv");
  std::string line;
  std::getline(in, line);  // the header
  int checked = 0;
  while (std::getline(in, line)) {
    const size_t tab = line.find('\t');
    ASSERT_NE(tab, std::string::npos) << line;
    Game& game = testGame();
    ASSERT_EQ(setupFromBoardFen(game, line.substr(0, tab).c_str()), 0) << line;
    char key[17];
    snprintf(key, sizeof key, "%016llx", (unsigned long long)polyglotGameKey(game));
    EXPECT_EQ(key, line.substr(tab + 1)) << line;
    ++checked;
  }
  EXPECT_EQ(checked, 9);
}

TEST(PolyglotMove, WordsBothWays) {
  struct Case {
    const char* fen;
    uint16_t book;
    Move engine;
  } cases[] = {
      {nullptr, bookMove("g1", "f3"), makeMoveWord(sq("g1"), sq("f3"))},
      {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", bookMove("e1", "h1"), WHITE_CASTLE_SHORT_MOVE},
      {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", bookMove("e1", "a1"), WHITE_CASTLE_LONG_MOVE},
      {"r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 0 1", bookMove("e8", "h8"), BLACK_CASTLE_SHORT_MOVE},
      {"r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 0 1", bookMove("e8", "a8"), BLACK_CASTLE_LONG_MOVE},
      // A queen on e1 taking on h1 is no castling.
      {"k7/8/8/8/8/8/8/K3Q2r w - - 0 1", bookMove("e1", "h1"), makeMoveWord(sq("e1"), sq("h1"))},
      {"1n2k3/P7/8/8/8/8/8/4K3 w - - 0 1", bookMove("a7", "b8", 1),
       makeMoveWord(sq("a7"), sq("b8"), MOVE_PROMOTE_KNIGHT)},
      {"1n2k3/P7/8/8/8/8/8/4K3 w - - 0 1", bookMove("a7", "a8", 4),
       makeMoveWord(sq("a7"), sq("a8"), MOVE_PROMOTE_QUEEN)},
      {"4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 1", bookMove("e5", "d6"), makeMoveWord(sq("e5"), sq("d6"), MOVE_EN_PASSANT)},
  };
  for (const Case& c : cases) {
    Game& game = testGameAt(c.fen);
    const Move engine = movePolyglotToEngine(c.book, game.gameBoard.board, game.gameBoard.pieceKind, game.sideToMove);
    EXPECT_EQ(engine, c.engine) << (c.fen ? c.fen : "start");
    EXPECT_EQ(moveEngineToPolyglot(engine), c.book) << (c.fen ? c.fen : "start");
  }
  const PolyglotEntry entry{0x0123456789ABCDEFull, 0x0F38, 0xBEEF, 0xDEADBEEF};
  uint8_t bytes[POLYGLOT_ENTRY_SIZE];
  encodePolyglotEntry(entry, bytes);
  EXPECT_EQ(bytes[0], 0x01);  // big-endian
  EXPECT_EQ(bytes[15], 0xEF);
  PolyglotEntry back{};
  decodePolyglotEntry(bytes, back);
  EXPECT_EQ(back.key, entry.key);
  EXPECT_EQ(back.move, entry.move);
  EXPECT_EQ(back.weight, entry.weight);
  EXPECT_EQ(back.learn, entry.learn);
  EXPECT_TRUE(isPolyglotPath("books/gm2001.bin"));
  EXPECT_FALSE(isPolyglotPath(".bin"));
  EXPECT_FALSE(isPolyglotPath("Quillon.bo2"));
  EXPECT_FALSE(isPolyglotPath("book.bin.bak"));
}

// Every position of the games holds exactly the moves the games made there with their weights,
// and a position with one move plays it.
TEST_F(PolyglotTest, ABookWrittenByMakeBookIsPlayedMoveForMove) {
  const Weights expected = expectedWeights();
  FILE* file = fopen(MAKE_BOOK.c_str(), "rb");
  ASSERT_NE(file, nullptr);
  EXPECT_EQ(polyglotFileFault(file), nullptr);
  int stored = 0;
  for (const auto& [key, moves] : expected) stored += int(moves.size());
  EXPECT_EQ(stored, MAKE_BOOK_ENTRIES);
  ASSERT_TRUE(setPlayBookPath(MAKE_BOOK.c_str()));
  for (const FixtureGame& g : fixtureGames) {
    Game& game = testGame();
    for (const std::string& m : words(g.moves)) {
      const Move move = listedMove(game, m);
      const auto it = expected.find(polyglotGameKey(game));
      PolyglotEntry entries[POLYGLOT_MAX_CHOICES];
      const int count = findPolyglotEntries(file, polyglotGameKey(game), entries, POLYGLOT_MAX_CHOICES);
      std::map<Move, int> found;
      for (int i = 0; i < count; ++i)
        found[movePolyglotToEngine(entries[i].move, game.gameBoard.board, game.gameBoard.pieceKind, game.sideToMove)] +=
            entries[i].weight;
      const std::map<Move, int> none;
      EXPECT_EQ(found, it == expected.end() ? none : it->second) << m;
      const Move answer = bookAnswer(game);
      if (count == 0) {
        EXPECT_EQ(answer, 0u) << m;
      } else {
        EXPECT_TRUE(found.count(answer)) << m;
      }
      if (found.size() == 1 && found.count(move)) {
        EXPECT_EQ(answer, move) << m;
      }
      ASSERT_GE(makeGameMove(game, move), 0) << m;
    }
  }
  fclose(file);
  EXPECT_TRUE(notices.empty());
}

TEST_F(PolyglotTest, MovesAreChosenInProportionToTheirWeights) {
  ASSERT_TRUE(setPlayBookPath(MAKE_BOOK.c_str()));
  Game& game = testGame();
  const Move e4 = listedMove(game, "e2e4"), a4 = listedMove(game, "a2a4");
  srand(7);
  constexpr int DRAWS = 2000;
  int e4Count = 0;
  for (int i = 0; i < DRAWS; ++i) {
    const Move m = bookAnswer(game);
    ASSERT_TRUE(m == e4 || m == a4);
    e4Count += m == e4;
  }
  // e4 holds 3 of the 5 weight units.
  EXPECT_GT(e4Count, DRAWS * 55 / 100);
  EXPECT_LT(e4Count, DRAWS * 65 / 100);
}

TEST_F(PolyglotTest, NeverLearnedInto) {
  dir.copyFixture("polyglot/make_book_games.bin", "book.bin");
  ASSERT_TRUE(setPlayBookPath("book.bin"));
  Game& game = testGame();
  for (const char* m : {"e2e4", "e7e6", "e4e5"}) {
    ASSERT_NE(bookAnswer(game), 0u);
    ASSERT_GE(makeGameMove(game, listedMove(game, m)), 0);
  }
  const std::string before = readFile(dir.file("book.bin"));
  learnFromResult(game, BOOK_POINTS_WIN, WHITE);
  EXPECT_EQ(readFile(dir.file("book.bin")), before);
}

// A file that is no book is told once and never played from; a move illegal in its position is
// never played, the book's legal moves still are.
TEST_F(PolyglotTest, BadFilesAreToldOnceAndNeverPlayed) {
  Game& start = testGame();
  const uint64_t key = polyglotGameKey(start);
  const std::string good = readFile(MAKE_BOOK);
  std::string unsorted = good.substr(POLYGLOT_ENTRY_SIZE, POLYGLOT_ENTRY_SIZE) + good.substr(0, POLYGLOT_ENTRY_SIZE) +
                         good.substr(2 * POLYGLOT_ENTRY_SIZE);
  ASSERT_EQ(mkdir(dir.file("folder.bin").c_str(), 0755), 0);
  ASSERT_EQ(mkfifo(dir.file("fifo.bin").c_str(), 0644), 0);
  struct Case {
    const char* name;
    std::string bytes;  // written unless the name is already there or is to be missing
  } cases[] = {
      {"empty.bin", ""},        {"short.bin", entryBytes(key, bookMove("e2", "e4"), 1).substr(0, 15)},
      {"torn.bin", good + "x"}, {"unsorted.bin", unsorted},
      {"folder.bin", ""},       {"fifo.bin", ""},
      {"missing.bin", ""},
  };
  for (const Case& c : cases) {
    const std::string name = c.name;
    if (!c.bytes.empty() || name == "empty.bin") dir.write(name, c.bytes);
    notices.clear();
    ASSERT_TRUE(setPlayBookPath(c.name));
    // Checked when named, before any search asks it.
    ASSERT_FALSE(notices.empty()) << name;
    Game& game = testGame();
    for (int i = 0; i < 3; ++i) EXPECT_EQ(bookAnswer(game), 0u) << name;
    for (const std::string& n : notices) EXPECT_NE(n.find(c.name), std::string::npos) << n;
    const size_t told = notices.size();
    EXPECT_EQ(bookAnswer(game), 0u);
    EXPECT_EQ(notices.size(), told) << name << ": told again";
  }
  // Illegal moves: a pawn three squares ahead, a knight's move from an empty square.
  dir.write("illegal.bin", entryBytes(key, bookMove("e2", "e5"), 50) + entryBytes(key, bookMove("c3", "d5"), 50));
  notices.clear();
  ASSERT_TRUE(setPlayBookPath("illegal.bin"));
  EXPECT_EQ(bookAnswer(testGame()), 0u);
  EXPECT_EQ(notices.size(), 1u);
  dir.write("mixed.bin", entryBytes(key, bookMove("e2", "e5"), 500) + entryBytes(key, bookMove("d2", "d4"), 1));
  ASSERT_TRUE(setPlayBookPath("mixed.bin"));
  for (int i = 0; i < 20; ++i) EXPECT_EQ(bookAnswer(testGame()), listedMove(testGame(), "d2d4"));
}

// A large book is checked by a bounded read: its first entries and a sample spread over the
// rest. A disorder among them refuses it; elsewhere the binary search still keeps within it.
TEST_F(PolyglotTest, ALargeBookIsCheckedByASample) {
  constexpr uint64_t ENTRIES = 300000;  // 4.8 MB
  std::string sorted;
  sorted.reserve(ENTRIES * POLYGLOT_ENTRY_SIZE);
  for (uint64_t i = 0; i < ENTRIES; ++i) sorted += entryBytes((i + 1) << 20, bookMove("e2", "e4"), 1);
  dir.write("large.bin", sorted);
  // The last entry's key below the one before it.
  std::string lastLow = sorted;
  lastLow.replace(lastLow.size() - POLYGLOT_ENTRY_SIZE, POLYGLOT_ENTRY_SIZE, entryBytes(1, bookMove("e2", "e4"), 1));
  dir.write("lastlow.bin", lastLow);
  // Two neighbours swapped between sampled entries: not seen, and harmless.
  std::string swapped = sorted;
  const size_t at = 1001 * POLYGLOT_ENTRY_SIZE;
  swapped.replace(
      at, 2 * POLYGLOT_ENTRY_SIZE,
      sorted.substr(at + POLYGLOT_ENTRY_SIZE, POLYGLOT_ENTRY_SIZE) + sorted.substr(at, POLYGLOT_ENTRY_SIZE));
  dir.write("swapped.bin", swapped);
  const struct {
    const char* name;
    bool usable;
  } cases[] = {{"large.bin", true}, {"lastlow.bin", false}, {"swapped.bin", true}};
  for (const auto& c : cases) {
    FILE* file = fopen(dir.file(c.name).c_str(), "rb");
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(polyglotFileFault(file) == nullptr, c.usable) << c.name;
    PolyglotEntry entries[4];
    EXPECT_EQ(findPolyglotEntries(file, 5000ull << 20, entries, 4), 1) << c.name;
    fclose(file);
  }
}

// Debian's gnuchess-book, when it is installed: a usable book with legal moves at the start.
TEST_F(PolyglotTest, TheGnuchessBookWhenInstalled) {
  const char* path = "/usr/share/games/gnuchess/book.bin";
  FILE* file = fopen(path, "rb");
  if (!file) GTEST_SKIP() << path << " not installed";
  EXPECT_EQ(polyglotFileFault(file), nullptr);
  fclose(file);
  ASSERT_TRUE(setPlayBookPath(path));
  Game& game = testGame();
  for (int ply = 0; ply < 6; ++ply) {
    const Move m = bookAnswer(game);
    ASSERT_NE(m, 0u) << "ply " << ply;
    ASSERT_GE(makeGameMove(game, m), 0);
  }
  EXPECT_TRUE(notices.empty());
}
