// Polyglot books named through the configuration file, the command line and the UCI option:
// the engine plays from them, and tells a faulty one once.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/engine_session.h"

namespace {

constexpr const char* FIXTURE = "polyglot/make_book_games.bin";

int occurrences(const std::string& text, const std::string& part) {
  int n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

// The first move of a new game as White at depth 2.
std::string firstMove(EngineSession& s) { return s.sayAndAwaitMove({"new", "sd 2", "go"}, 60000); }

}  // namespace

TEST(PolyglotBook, NamedByTheConfigurationOrTheCommandLine) {
  struct Case {
    const char* config;
    std::vector<std::string> args;
  } cases[] = {
      {"BOOK = book.bin \n", {}}, {"book=missing.bin\n", {"-bbook.bin"}},  // the command line wins
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.config);
    TempDir dir;
    dir.copyFixture(FIXTURE, "book.bin");
    dir.write("quillon.cfg", c.config);
    EngineSession s(dir.path, c.args);
    ASSERT_TRUE(s.started);
    const std::string move = firstMove(s);
    // The fixture's only White first moves.
    EXPECT_TRUE(move == "e2e4" || move == "a2a4") << move;
  }
}

// An engine started in an empty folder finds its configuration and book in the user's folder
// (the test launcher points XDG_CONFIG_HOME at the working directory's .config).
TEST(PolyglotBook, FoundInTheUsersFolder) {
  TempDir work;
  std::filesystem::create_directories(work.path + "/.config/quillon");
  work.copyFixture(FIXTURE, ".config/quillon/book.bin");
  work.write(".config/quillon/quillon.cfg", "BOOK = book.bin\n");
  EngineSession s(work.path);
  ASSERT_TRUE(s.started);
  const std::string move = firstMove(s);
  EXPECT_TRUE(move == "e2e4" || move == "a2a4") << move;
}

TEST(PolyglotBook, AFaultyBookIsToldOnceAndTheEnginePlaysOn) {
  TempDir dir;
  dir.write("bad.bin", std::string(40, 'x'));
  dir.write("quillon.cfg", "BOOK=bad.bin\n");
  std::string log;
  {
    EngineSession s(dir.path);
    ASSERT_TRUE(s.started);
    EXPECT_NE(firstMove(s), "");
    EXPECT_NE(firstMove(s), "");
    log = engineFile(s.e, "quillon.log");
  }
  EXPECT_EQ(occurrences(log, "book bad.bin is not used"), 1) << log;
}

TEST(PolyglotBook, TheUciBookFileOption) {
  TempDir dir;
  dir.copyFixture(FIXTURE, "book.bin");
  dir.write("bad.bin", "");
  EngineSession s(dir.path);
  ASSERT_TRUE(s.started);
  sendLine(s.e, "uci");
  std::string line;
  ASSERT_TRUE(readUntil(s.e, "uciok", line, 20000));
  const auto best = [&s] {
    sendLine(s.e, "position startpos");
    sendLine(s.e, "go wtime 2000 btime 2000");
    std::string out, l;
    while (readLine(s.e, l, 60000) && l.rfind("bestmove", 0) != 0) out += l + "\n";
    return std::make_pair(l, out);
  };
  sendLine(s.e, "setoption name BookFile value book.bin");
  const auto [fromBook, quiet] = best();
  EXPECT_TRUE(fromBook == "bestmove e2e4" || fromBook == "bestmove a2a4") << fromBook;
  sendLine(s.e, "setoption name BookFile value bad.bin");
  const auto [first, told] = best();
  const auto [second, silent] = best();
  EXPECT_EQ(occurrences(told, "info string book bad.bin is empty"), 1) << told;
  EXPECT_EQ(occurrences(silent, "info string book"), 0) << silent;
}
