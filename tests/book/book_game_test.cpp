// The book in play through the real executable: book moves with their thinking line and pause,
// learning at RESULT, and the miss counter that stops the probes.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <string>

#include "book/book.h"
#include "probe_fixture.h"
#include "support/engine_session.h"

using namespace booktest;

namespace {

// The thinking line of a book move: depth 2, score 0, 100 centiseconds, 0 nodes.
const std::string BOOK_LINE = "2   0   100       0 ";
// Twelve quiet moves a side, past the plies at which a take-back resets the misses.
constexpr const char* QUIET_LINE =
    "g1f3 g8f6 b1c3 b8c6 e2e3 e7e6 d2d3 d7d6 f1e2 f8e7 c1d2 c8d7 a2a3 a7a6 b2b3 b7b6 h2h3 h7h6 g2g3 g7g6 "
    "a3a4 a6a5 h3h4 h6h5";

void writeBookFile(const std::string& dir, const std::vector<BookEntry>& entries) {
  std::ofstream(dir + "/" + BOOK_FILE_NAME, std::ios::binary) << bookFileBytes(entries);
}

// Sends `command` ("go" or the opponent's move) and reads up to the engine's move: the lines before it, the move, and
// the time from the last thinking line to the move.
struct Think {
  Lines lines;
  std::string move;
  long pauseMs = -1;
};
Think go(EngineSession& s, const std::string& command = "go") {
  Think t;
  sendLine(s.e, command);
  std::string line;
  auto last = std::chrono::steady_clock::now();
  while (readLine(s.e, line, 60000)) {
    const auto now = std::chrono::steady_clock::now();
    if (line.rfind("move ", 0) == 0) {
      t.move = line.substr(5);
      t.pauseMs = long(std::chrono::duration_cast<std::chrono::milliseconds>(now - last).count());
      break;
    }
    t.lines.push_back(line);
    last = now;
  }
  return t;
}

bool hasBookLine(const Think& t) {
  for (const std::string& l : t.lines)
    if (l.rfind(BOOK_LINE, 0) == 0) return true;
  return false;
}

}  // namespace

TEST(BookGame, PlaysBookMovesAndLearnsFromTheResult) {
  const std::string dir = makeTempDir();
  const std::string afterE5 = gameKey(gameAfter("e2e4 e7e5"));
  writeBookFile(dir, {entryFor(START_KEY, {{0, 0, mv("e2e4")}}), entryFor(afterE5, {{0, 0, mv("g1f3")}})});
  EngineSession s(dir);
  ASSERT_TRUE(s.started);
  // A clock on which a searched move would get seconds: the book move pauses its full 300 ms.
  s.say({"xboard", "protover 2", "new", "easy", "post", "sd 2", "level 40 5 0", "time 30000", "otim 30000"});

  const Think first = go(s);
  EXPECT_EQ(first.move, "e2e4");
  ASSERT_EQ(first.lines.size(), 1u) << s.e.transcript;
  EXPECT_EQ(first.lines[0], BOOK_LINE + "e2e4 ");
  EXPECT_GE(first.pauseMs, 280);

  const Think second = go(s, "e7e5");
  EXPECT_EQ(second.move, "g1f3");
  ASSERT_EQ(second.lines.size(), 1u) << s.e.transcript;
  EXPECT_EQ(second.lines[0], BOOK_LINE + "g1f3 ");
  EXPECT_GE(second.pauseMs, 280);

  // The book's moves carry the score 1, which the log shows as a level score.
  const std::string log = engineFile(s.e, "quillon.log");
  EXPECT_NE(log.find("e4 ({+0.00 "), std::string::npos) << log;
  EXPECT_NE(log.find("Nf3 ({+0.00 "), std::string::npos) << log;

  s.say({"result 1-0 {White mates}"});
  const std::string book = engineFile(s.e, BOOK_FILE_NAME);
  ASSERT_EQ(book.size(), 2u * BOOK_ENTRY_SIZE);
  for (int i = 0; i < 2; ++i) {
    BookEntry entry;
    decodeBookEntry(reinterpret_cast<const uint8_t*>(book.data()) + i * BOOK_ENTRY_SIZE, entry);
    EXPECT_EQ(entry.slot[0].gamesPlayed, 1) << "entry " << i;
    EXPECT_EQ(entry.slot[0].points, 2) << "entry " << i;
  }
}

TEST(BookGame, TenMissesStopTheProbesUntilANewGame) {
  const std::string dir = makeTempDir();
  const BookEntry quiet = entryFor(gameKey(gameAfter(QUIET_LINE)), {{0, 0, mv("d3d4")}});
  writeBookFile(dir, {quiet});
  EngineSession s(dir);
  ASSERT_TRUE(s.started);
  Lines setUp = {"xboard", "protover 2", "new", "easy", "post", "sd 1", "force"};
  auto replayLine = [&setUp]() {
    std::istringstream in(QUIET_LINE);
    std::string m;
    while (in >> m) setUp.push_back(m);
  };
  replayLine();
  s.say(setUp);

  // The book answers; a take-back this late leaves the miss counter alone.
  const Think hit = go(s);
  EXPECT_EQ(hit.move, "d3d4");
  EXPECT_TRUE(hasBookLine(hit)) << s.e.transcript;
  s.say({"force", "undo"});

  writeBookFile(dir, {});
  for (int i = 0; i < BOOK_MISS_LIMIT; ++i) {
    const Think miss = go(s);
    EXPECT_FALSE(miss.move.empty());
    EXPECT_FALSE(hasBookLine(miss));
    s.say({"force", "undo"});
  }

  // Out of misses: the book holds the position again but is no longer opened.
  writeBookFile(dir, {quiet});
  const Think searched = go(s);
  EXPECT_FALSE(searched.move.empty());
  EXPECT_FALSE(hasBookLine(searched)) << s.e.transcript;
  ASSERT_FALSE(searched.lines.empty());
  EXPECT_EQ(searched.lines[0].rfind("1 ", 0), 0u) << searched.lines[0];

  // A new game gives the book its misses back.
  setUp = {"new", "force"};
  replayLine();
  s.say(setUp);
  const Think again = go(s);
  EXPECT_EQ(again.move, "d3d4");
  EXPECT_TRUE(hasBookLine(again));
}

// Learning writes only into a book in the working directory or the user's folder: a book named
// by its path elsewhere (as the installed one is) is played from but never written.
TEST(BookGame, NoLearningIntoABookOutsideTheWorkingDirectoryAndTheUsersFolder) {
  const std::string elsewhere = makeTempDir(), dir = makeTempDir();
  writeBookFile(elsewhere, {entryFor(START_KEY, {{0, 0, mv("e2e4")}})});
  const std::string path = elsewhere + "/" + BOOK_FILE_NAME, before = readFile(path);
  {
    EngineSession s(dir, {"-b" + path});
    ASSERT_TRUE(s.started);
    s.say({"xboard", "protover 2", "new", "easy", "sd 2", "level 40 5 0", "time 30000", "otim 30000"});
    EXPECT_EQ(go(s).move, "e2e4");
    s.say({"result 1-0 {White mates}"});
    EXPECT_NE(engineFile(s.e, "quillon.log").find("no learning for this run"), std::string::npos);
  }
  EXPECT_EQ(readFile(path), before);
  removeTempDir(elsewhere);
  removeTempDir(dir);
}
