// Processes sharing one book: engines learning into it at once, builds adding to it at once, and
// learning that meets a book which is no regular file.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "book/book_file.h"
#include "protocol/book_records.h"
#include "support/engine_process.h"
#include "support/engine_session.h"

namespace {

constexpr const char* START_KEY = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR/ w KQkq -";
constexpr const char* AFTER_E5_KEY = "rnbqkbnr/pppp1ppp/8/4p3/4P3/8/PPPP1PPP/RNBQKBNR/ w KQkq -";
constexpr int REPLY_MS = 20000;

uint16_t move(const char* text) { return uint16_t(parseCoordinateMove(text, WHITE)); }

// A book whose only moves for White are 1.e4 and 2.Nf3 after 1...e5, never credited.
std::string openingBook() {
  std::string bytes;
  for (const auto& [key, m] : {std::pair{START_KEY, "e2e4"}, std::pair{AFTER_E5_KEY, "g1f3"}}) {
    BookEntry e;
    freshBookEntry(key, e);
    e.slot[0] = BookMoveSlot{0, 0, move(m)};
    uint8_t record[BOOK_ENTRY_SIZE];
    encodeBookEntry(e, record);
    bytes.append(reinterpret_cast<const char*>(record), sizeof record);
  }
  return bytes;
}

// Plays White's two book moves in the engine's game; the engine's last book move is then 2.Nf3.
void playBookOpening(EngineSession& s) {
  s.say({"xboard", "protover 2", "new", "go"});
  ASSERT_EQ(s.awaitMove(REPLY_MS), "e2e4") << s.e.transcript;
  sendLine(s.e, "e7e5");
  ASSERT_EQ(s.awaitMove(REPLY_MS), "g1f3") << s.e.transcript;
}

// The games in the opening lines of `file` (data/openings), one PGN game each.
std::string openingGames(const char* file) {
  std::ifstream in(std::string(QUILLON_TEST_DATA) + "/../../data/openings/" + file);
  std::string line, pgn;
  std::getline(in, line);  // the header
  while (std::getline(in, line)) {
    const size_t tab = line.rfind('\t');
    if (tab != std::string::npos) pgn += "[Event \"line\"]\n" + line.substr(tab + 1) + "\n";
  }
  return pgn;
}

// The book as a map from key to the set of its moves (slot order and counters left out).
std::map<std::string, std::set<uint16_t>> bookMoves(const TempDir& dir) {
  std::map<std::string, std::set<uint16_t>> moves;
  for (const BookEntry& e : bookEntries(dir)) {
    std::set<uint16_t>& held = moves[std::string(e.key, strnlen(e.key, BOOK_KEY_SIZE))];
    for (int i = 0; i < usedBookSlots(e); ++i) held.insert(e.slot[i].move);
  }
  return moves;
}

}  // namespace

TEST(BookSharing, EnginesLearningIntoOneBookAtOnceLoseNoCredit) {
  constexpr int ENGINES = 3;
  constexpr int RESULTS = 60;  // each engine's, sent in one burst
  TempDir dir;
  dir.write(BOOK_FILE_NAME, openingBook());
  std::vector<std::unique_ptr<EngineSession>> engines;
  for (int i = 0; i < ENGINES; ++i) {
    engines.push_back(std::make_unique<EngineSession>(dir.path));
    ASSERT_TRUE(engines.back()->started);
    playBookOpening(*engines.back());
  }
  std::string burst;
  for (int i = 0; i < RESULTS; ++i) burst += "result 1-0\n";
  for (auto& s : engines) sendRaw(s->e, burst + "ping 1\n");
  std::string line;
  for (auto& s : engines) ASSERT_TRUE(readUntil(s->e, "pong 1", line, REPLY_MS)) << s->e.transcript;
  // Each engine holds the others' input pipes open: quit ends it without waiting for the input's end.
  for (auto& s : engines) EXPECT_EQ(finishEngine(s->e), 0);
  const std::vector<BookEntry> entries = bookEntries(dir);
  ASSERT_EQ(entries.size(), 2u);
  for (const BookEntry& e : entries) {
    SCOPED_TRACE(e.key);
    EXPECT_EQ(e.slot[0].gamesPlayed, ENGINES * RESULTS);
    EXPECT_EQ(e.slot[0].points, 2 * ENGINES * RESULTS);
  }
}

TEST(BookSharing, TwoBuildsAtOnceStoreWhatOneAfterTheOtherStores) {
  // Two sets of lines that share their first positions.
  const std::string sources[] = {openingGames("d.tsv"), openingGames("e.tsv")};
  ASSERT_GT(sources[1].size(), 10000u);
  const std::vector<std::string> args[] = {{"-g", "-v-90", "-xd.pgn"}, {"-g", "-v-90", "-xe.pgn"}};
  TempDir apart, together;
  for (const TempDir* dir : {&apart, &together}) {
    dir->write("d.pgn", sources[0]);
    dir->write("e.pgn", sources[1]);
  }
  for (const std::vector<std::string>& a : args) ASSERT_EQ(runEngine(apart.path, a, "").status, 0);
  EngineProcess builds[2];
  for (int i = 0; i < 2; ++i) ASSERT_TRUE(startEngine(builds[i], QUILLON_EXE, "quillon", args[i], together.path));
  for (EngineProcess& b : builds) EXPECT_EQ(closeAndWait(b, 120000), 0);
  EXPECT_EQ(bookEntries(together).size(), bookEntries(apart).size());
  EXPECT_EQ(readFile(together.file(BOOK_FILE_NAME)).size() % BOOK_ENTRY_SIZE, 0u);
  // A position offered more than five moves keeps the first five to come, which depends on the order.
  const auto movesApart = bookMoves(apart), movesTogether = bookMoves(together);
  ASSERT_EQ(movesTogether.size(), movesApart.size());
  for (const auto& [key, held] : movesApart) {
    SCOPED_TRACE(key);
    ASSERT_EQ(movesTogether.count(key), 1u);
    const std::set<uint16_t>& other = movesTogether.at(key);
    EXPECT_EQ(other.size(), held.size());
    if (held.size() < size_t(BOOK_SLOT_COUNT)) {
      EXPECT_EQ(other, held);
    }
  }
}

TEST(BookSharing, LearningLeavesABookThatIsNoRegularFileAlone) {
  // A FIFO would block the engine for ever and /dev/zero would be read for ever.
  for (bool fifo : {true, false}) {
    SCOPED_TRACE(fifo ? "a FIFO" : "a link to /dev/zero");
    TempDir dir;
    dir.write(BOOK_FILE_NAME, openingBook());
    EngineSession s(dir.path);
    ASSERT_TRUE(s.started);
    playBookOpening(s);
    const std::string path = dir.file(BOOK_FILE_NAME);
    ASSERT_EQ(unlink(path.c_str()), 0);
    ASSERT_EQ(fifo ? mkfifo(path.c_str(), 0600) : symlink("/dev/zero", path.c_str()), 0);
    sendLine(s.e, "result 1-0");
    std::string line;
    sendLine(s.e, "ping 2");
    EXPECT_TRUE(readUntil(s.e, "pong 2", line, REPLY_MS)) << s.e.transcript;
    EXPECT_EQ(finishEngine(s.e), 0);
  }
}
