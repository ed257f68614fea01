// Book building (-x) through the real engine: statistics, annotations, PGN rules, resuming and bad input.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "board/move_text.h"
#include "book/book_file.h"
#include "protocol/book_records.h"
#include "support/binary_text.h"
#include "support/engine_process.h"

namespace {

// Keeps the verification search out of a build. Without this option, as in
// ASecondRunResumesWithoutSearchingAgain, a search can refuse a move, and the expected counts
// would then depend on its verdicts.
constexpr const char* VERIFY_OFF = "-v-90";

// The statistics line: the last line of standard error.
std::string statistics(const RunResult& r) {
  // Trailing newlines have to go before the search: for "a\nb\n" rfind would otherwise find the
  // final newline, and the result would be empty instead of "b".
  std::string err = r.err;
  while (!err.empty() && err.back() == '\n') err.pop_back();
  const size_t nl = err.rfind('\n');
  return nl == std::string::npos ? err : err.substr(nl + 1);
}

// Writes the source, then runs the engine in dir. The book and the exceptions file stay there, so
// a second call on the same dir without -0 extends what the first one left. The options are taken
// by value, so adding -x leaves the caller's list unchanged.
RunResult build(const TempDir& dir, const std::string& source, std::vector<std::string> options) {
  dir.write("source.txt", source);
  options.push_back("-xsource.txt");
  return runEngine(dir.path, options, "");
}

// Entries counts the moves read, an illegal one included, while Moves counts only those newly
// stored: the same three-move line given twice makes Entries=6 and Moves=3. C1 to C3 are fixed at
// 0, so every expectation built here also demands that they stay 0.
std::string plainStats(int lines, int entries, int moves, int errors) {
  return "Lines=" + std::to_string(lines) + " Entries=" + std::to_string(entries) + " Moves=" + std::to_string(moves) +
         " C1=0 C2=0 C3=0 Errors=" + std::to_string(errors);
}

// A PGN run has one more field, Ignore, for the loser's moves that were read but not stored. A
// four-ply game won by White gives Entries=4, Moves=2 and Ignore=2.
std::string pgnStats(int lines, int entries, int moves, int ignore, int errors) {
  return "Lines=" + std::to_string(lines) + " Entries=" + std::to_string(entries) + " Moves=" + std::to_string(moves) +
         " Ignore=" + std::to_string(ignore) + " C1=0 C2=0 C3=0 Errors=" + std::to_string(errors);
}

}  // namespace

TEST(BookBuild, PlainSourceStatistics) {
  struct Case {
    const char* source;
    std::string stats;
    // Records in the book file, one for each position with a stored move. This is not the Entries
    // figure of the statistics: the repeated three-move line gives 6 there and 3 here.
    size_t entries;
    const char* error;  // expected on standard error, or null
  };
  // In "e2e4 e2e4" the second move is Black's and illegal. It fills columns 6 to 9, and the error
  // names column 10, just past it. In the fourth case the comment, the empty line and the tab line
  // count in Lines, and "zz" ends its line without an error, so g1f3 is never read.
  const Case cases[] = {
      {"e2e4 e7e5 g1f3\n", plainStats(1, 3, 3, 0), 3, nullptr},
      {"e2e4 e7e5 g1f3\ne2e4 e7e5 g1f3\n", plainStats(2, 6, 3, 0), 3, nullptr},
      {"e2e4 e2e4\n", plainStats(1, 2, 1, 1), 1, "Error line 1 col 10\n"},
      {"  # a comment\n\n\t\ne2e4 e7e5 zz g1f3\n", plainStats(4, 2, 2, 0), 2, nullptr},
      {"e2e4 e7e5 g1f3 b8c6 f1c4 g8f6 0-0\n", plainStats(1, 7, 7, 0), 7, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.source);
    TempDir dir;
    const RunResult r = build(dir, c.source, {"-0", VERIFY_OFF});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(statistics(r), c.stats) << r.err;
    EXPECT_EQ(bookEntries(dir).size(), c.entries);
    if (c.error) {
      EXPECT_NE(r.err.find(c.error), std::string::npos) << r.err;
    }
  }
}

TEST(BookBuild, PgnRules) {
  struct Case {
    const char* what;
    const char* pgn;
    std::vector<std::string> options;
    std::string stats;
  };
  const Case cases[] = {
      {"a won game: the loser's moves are ignored",
       "[Event \"x\"]\n[Result \"1-0\"]\n\n1. e4 e5 2. Nf3 Nc6 1-0\n",
       {},
       pgnStats(4, 4, 2, 2, 0)},
      {"Result * followed by a tag keeps the result in force",
       "[Result \"0-1\"]\n1. e4 e5 0-1\n[Result \"*\"]\n[Event \"y\"]\n1. d4 d5 *\n",
       {},
       pgnStats(5, 4, 2, 2, 0)},
      {"Result * as the last tag skips the game", "[Result \"*\"]\n1. e4 e5 *\n", {}, pgnStats(2, 0, 0, 0, 0)},
      {"before any Result the game counts as a draw", "1. e4 e5 2. Nf3\n", {}, pgnStats(1, 3, 3, 0, 0)},
      {"-l3 keeps two plies",
       "[Event \"x\"]\n1. e4 e5 2. Nf3 Nc6\n[Event \"y\"]\n1. d4 d5 2. c4\n",
       {"-l3"},
       pgnStats(4, 6, 4, 0, 0)},
      {"-l0 is no limit", "1. e4 e5 2. Nf3 Nc6\n", {"-l0"}, pgnStats(1, 4, 4, 0, 0)},
      {"-l-1 is no limit", "1. e4 e5 2. Nf3 Nc6\n", {"-l-1"}, pgnStats(1, 4, 4, 0, 0)},
      {"a variation is skipped to its closing parenthesis, over nested ones and comments",
       "1. e4 (1. d4 (1. c4) {a ) in a comment} d5) e5 2. Nf3\n",
       {},
       pgnStats(1, 3, 3, 0, 0)},
      {"a variation over lines is not counted in Lines",
       "1. e4 (1. d4\nd5\n2. c4) e5\n2. Nf3\n",
       {},
       pgnStats(2, 3, 3, 0, 0)},
      {"the source ends in a variation", "1. e4 (1. d4\n2. Nf3\n", {}, pgnStats(1, 1, 1, 0, 0)},
      {"a closing parenthesis without its opening one stops the line",
       "1. e4 ) e5\n1... e5 2. Nf3\n",
       {},
       pgnStats(2, 3, 3, 0, 0)},
      {"a glyph stops the line", "1. e4 $1 e5\n", {}, pgnStats(1, 1, 1, 0, 0)},
      {"annotated algebraic moves are plain moves", "1. e4! e5?\n", {}, pgnStats(1, 2, 2, 0, 0)},
      {"a comment spanning lines is not counted; moves after it are read",
       "1. e4 {a long\ncomment\nthat ends} e5 2. Nf3\n",
       {},
       pgnStats(1, 3, 3, 0, 0)},
      {"0-0 is castling, 1-0 is noise", "1. e4 e5 2. Nf3 Nc6 3. Bc4 Nf6 4. 0-0 1-0\n", {}, pgnStats(1, 7, 7, 0, 0)},
      {"a Chess960 game is never read, the standard game after it is",
       "[Variant \"Chess960\"]\n[FEN \"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w HAha - 0 1\"]\n1. e4 e5 2. Nf3\n"
       "[Event \"y\"]\n1. d4 d5\n",
       {},
       pgnStats(5, 2, 2, 0, 0)},
      {"an illegal move skips the rest of the game",
       "1. e4 e5\n2. e1e3 Nc6\n3. d4\n[Event \"z\"]\n1. d4\n",
       {},
       pgnStats(5, 4, 3, 0, 1)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    std::vector<std::string> options = c.options;
    options.insert(options.end(), {"-0", "-g", VERIFY_OFF});
    const RunResult r = build(dir, c.pgn, options);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(statistics(r), c.stats) << r.err;
  }
}

// Compares all five slots of the start position in order, so the cases show both which moves were
// kept and where they ended up. Each source line starts again from the initial position.
TEST(BookBuild, AnnotationsShapeTheSlots) {
  struct Case {
    const char* source;
    const char* startSlots;  // the start position's entry afterwards, or null for no entry
  };
  // "!" fills all five slots with its move, which leaves no room for a later d2d4. "?" takes out
  // every copy of its move: after "e2e4!" and "e2e4?" the entry still exists, but with five empty
  // slots. A move followed by a comma is played without being stored.
  const Case cases[] = {
      {"e2e4!\nd2d4\n", "e2e4 e2e4 e2e4 e2e4 e2e4"},
      {"e2e4\nd2d4\ng1f3\nc2c4\nd2d4?\n", "e2e4 g1f3 c2c4 - -"},
      {"e2e4!\ne2e4?\n", "- - - - -"},
      {"e2e4:\nd2d4, d7d5\n", "e2e4 - - - -"},
      {"e2e4, e7e5\n", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.source);
    TempDir dir;
    const RunResult r = build(dir, c.source, {"-0", VERIFY_OFF});
    ASSERT_EQ(r.status, 0) << r.err;
    const std::vector<BookEntry> entries = bookEntries(dir);
    // findEntry compares the whole text, so this must match the stored spelling exactly, including
    // the slash after the last rank and the absence of move counters.
    const std::string start = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR/ w KQkq -";
    const BookEntry* found = findEntry(entries, start);
    // An absent entry and an entry with empty slots are different outcomes. The continue is needed
    // because the checks below require an entry and dereference it.
    if (!c.startSlots) {
      EXPECT_EQ(found, nullptr);
      EXPECT_EQ(entries.size(), 1u);  // only the position after e2e4
      continue;
    }
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(slotMoves(*found), c.startSlots);
  }
}

TEST(BookBuild, CountersTravelWithTheirMovesWhenAGapCloses) {
  TempDir dir;
  BookEntry e;
  freshBookEntry("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR/ w KQkq -", e);
  const char* moves[] = {"e2e4", "d2d4", "g1f3", "c2c4"};
  for (int i = 0; i < 4; ++i)
    e.slot[i] = BookMoveSlot{uint16_t(10 + i), uint16_t(20 + i), uint16_t(parseCoordinateMove(moves[i], WHITE))};
  uint8_t bytes[BOOK_ENTRY_SIZE];
  encodeBookEntry(e, bytes);
  dir.write(BOOK_FILE_NAME, std::string(reinterpret_cast<const char*>(bytes), BOOK_ENTRY_SIZE));
  // Extending: the missing exceptions file is created.
  const RunResult r = build(dir, "d2d4?\nb1c3\n", {VERIFY_OFF});
  ASSERT_EQ(r.status, 0) << r.err;
  const std::vector<BookEntry> entries = bookEntries(dir);
  ASSERT_GE(entries.size(), 1u);
  EXPECT_EQ(slotMoves(entries[0]), "e2e4 g1f3 c2c4 b1c3 -");
  const int games[] = {10, 12, 13, 0, 0}, points[] = {20, 22, 23, 0, 0};
  for (int i = 0; i < BOOK_SLOT_COUNT; ++i) {
    EXPECT_EQ(entries[0].slot[i].gamesPlayed, games[i]) << i;
    EXPECT_EQ(entries[0].slot[i].points, points[i]) << i;
  }
  EXPECT_TRUE(std::ifstream(dir.file("Exceptions.txt")).good());
}

// The runs share one directory and build on each other, so their order matters. Only the first has
// -0, and the last two need the book as the runs before them left it.
TEST(BookBuild, ASecondRunResumesWithoutSearchingAgain) {
  TempDir dir;
  // A verification search refuses the hanging queen; the moves before it are played, not offered.
  RunResult r = build(dir, "e2e4, d7d5, d1g4\n", {"-0", "-t1"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("Bad pos! -"), std::string::npos) << r.out;
  const std::string exceptions = readFile(dir.file("Exceptions.txt"));
  // The key is the position after d1g4, with Black to move, not the one the move was played from.
  // rfind with position 0 tests that the file begins with this text.
  EXPECT_EQ(exceptions.rfind("[rnbqkbnr/ppp1pppp/8/3p4/4P1Q1/8/PPPP1PPP/RNB1KBNR/ b KQkq -] d1g4 -", 0), 0u)
      << exceptions;
  EXPECT_EQ(exceptions.substr(exceptions.size() - 2), "\r\n");
  r = build(dir, "e2e4, d7d5, d1g4\n", {"-t1"});
  EXPECT_EQ(r.out, "Found exception\n");  // no search, so no thinking line
  EXPECT_EQ(readFile(dir.file("Exceptions.txt")), exceptions);
  // Stored moves are not counted again; only the new game's moves are.
  r = build(dir, "e2e4 e7e5\n", {VERIFY_OFF});
  EXPECT_EQ(statistics(r), plainStats(1, 2, 2, 0));
  r = build(dir, "e2e4 e7e5\ne2e4 e7e5 g1f3\n", {VERIFY_OFF});
  EXPECT_EQ(statistics(r), plainStats(2, 5, 1, 0));
}

TEST(BookBuild, BadInputEndsWithTheDocumentedOutcome) {
  TempDir dir;
  // A missing source: a message and status 1, and a -0 run leaves the book as it was.
  ASSERT_EQ(build(dir, "e2e4\n", {"-0", VERIFY_OFF}).status, 0);
  // The bytes are kept for comparison after the failing run. That run is started with runEngine
  // directly, because build() would create a source file.
  const std::string book = readFile(dir.file(BOOK_FILE_NAME));
  RunResult r = runEngine(dir.path, {"-0", "-xmissing.pgn", "-g"}, "");
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("missing.pgn"), std::string::npos) << r.err;
  EXPECT_EQ(readFile(dir.file(BOOK_FILE_NAME)), book);
  // An exceptions file that cannot be opened (here a directory): a message and status 1.
  TempDir blocked;
  ASSERT_EQ(mkdir(blocked.file("Exceptions.txt").c_str(), 0700), 0);
  r = build(blocked, "e2e4\n", {VERIFY_OFF});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("Exceptions.txt"), std::string::npos) << r.err;
  rmdir(blocked.file("Exceptions.txt").c_str());

  struct Case {
    const char* what;
    std::string pgn;
    std::string stats;
  };
  const std::string huge(10 << 20, 'x');
  // In the first case the overlong word ends the second line, so its Nf3 is not read and the third
  // line's is: 3 entries, no error. The binary literal contains NUL bytes, at which an ordinary
  // conversion to std::string would stop. There e5 is read only from the third line, where the NUL
  // between Nf3 and Nc6 separates two moves, giving 4 entries.
  const Case cases[] = {
      {"10 MB lines", "1. e4 e5 " + huge + "\n" + huge + " Nf3\n2. Nf3\n", pgnStats(3, 3, 3, 0, 0)},
      {"a 10 MB comment", "1. e4 { " + huge + "\n} e5\n", pgnStats(1, 2, 2, 0, 0)},
      {"an unterminated comment", "1. e4 {never closed\n2. Nf3\n", pgnStats(1, 1, 1, 0, 0)},
      {"binary bytes", binaryText("1. e4 \0\xff\x80 e5\n\x01\x02\n1... e5 2. Nf3\0Nc6\n"), pgnStats(3, 4, 4, 0, 0)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir d;
    r = build(d, c.pgn, {"-0", "-g", VERIFY_OFF});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(statistics(r), c.stats);
  }
}

// The 37 added bytes are too few for a whole record. e2e4 is already stored and e7e5 needs a
// second record, hence 2 entries and 1 move. Appending after the torn bytes would leave the file
// 37 bytes too long and the new record out of step with the record size.
TEST(BookBuild, ATornBookTailIsOverwrittenByTheNextEntry) {
  TempDir dir;
  ASSERT_EQ(build(dir, "e2e4\n", {"-0", VERIFY_OFF}).status, 0);
  dir.write(BOOK_FILE_NAME, readFile(dir.file(BOOK_FILE_NAME)) + std::string(37, '\x7f'));
  const RunResult r = build(dir, "e2e4 e7e5\n", {VERIFY_OFF});
  EXPECT_EQ(statistics(r), plainStats(1, 2, 1, 0));
  EXPECT_EQ(readFile(dir.file(BOOK_FILE_NAME)).size(), size_t(2 * BOOK_ENTRY_SIZE));
}

TEST(BookBuild, LinesAreReadWholeAndVariationsSkippedAcrossLines) {
  struct Case {
    const char* what;
    std::string pgn;
    std::string stats;
    size_t records;
    const char* key;  // a position whose stored moves are checked
    const char* slots;
  };
  const Case cases[] = {
      // Every ply of both games is read. One position's key is too long to store, and the games
      // share the start position's record.
      {"an 844-character line with clock comments, its 512th character inside a comment, then a game",
       readFile(std::string(QUILLON_TEST_DATA) + "/book/clock_comments.pgn"), pgnStats(11, 40, 39, 0, 0), 38,
       "rnbqkbnr/ppp2ppp/4p3/3p4/2PP4/2N5/PP2PPPP/R1BQKBNR/ b KQkq -", "g8f6 - - - -"},
      {"a variation that runs onto the next line", "1. e4 e5 2. Nf3 (2. Bc4\nNf6 3. d3) 2... Nc6\n",
       pgnStats(1, 4, 4, 0, 0), 4, "rnbqkbnr/pppp1ppp/8/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R/ b KQkq -", "b8c6 - - - -"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    const RunResult r = build(dir, c.pgn, {"-0", "-g", VERIFY_OFF});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(statistics(r), c.stats) << r.err;
    const std::vector<BookEntry> entries = bookEntries(dir);
    // In the clock-comment case 40 plies are read, one is not stored because of its long key, and
    // the remaining 39 moves take 38 records, since the first moves of the two games share one.
    EXPECT_EQ(entries.size(), c.records);
    const BookEntry* entry = findEntry(entries, c.key);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(slotMoves(*entry), c.slots);
  }
}

// The source is present and valid, so status 1 can only come from the special file, and the
// message must name it. Without -0 the run is one that would extend an existing book.
TEST(BookBuild, ABookOrExceptionsFileThatIsNoRegularFileIsRefused) {
  // A FIFO would block the build for ever and /dev/zero would feed it zeros for ever.
  for (const char* name : {BOOK_FILE_NAME, "Exceptions.txt"}) {
    for (bool fifo : {true, false}) {
      SCOPED_TRACE(std::string(name) + (fifo ? " as a FIFO" : " as a link to /dev/zero"));
      TempDir dir;
      const std::string path = dir.file(name);
      ASSERT_EQ(fifo ? mkfifo(path.c_str(), 0600) : symlink("/dev/zero", path.c_str()), 0);
      dir.write("source.txt", "e2e4\n");
      const RunResult r = runToCompletion(QUILLON_EXE, "quillon", {"-v-90", "-xsource.txt"}, dir.path, "", 20000);
      EXPECT_EQ(r.status, 1);
      EXPECT_NE(r.err.find(std::string("cannot open ") + name + ": not a regular file"), std::string::npos) << r.err;
    }
  }
}

namespace {

// A file-size limit for the processes started while it lives (children inherit it), with the
// signal of a write past it ignored, so that such a write fails instead.
struct FileSizeLimit {
  rlimit previous{};
  void (*previousHandler)(int) = SIG_DFL;
  explicit FileSizeLimit(rlim_t bytes) {
    getrlimit(RLIMIT_FSIZE, &previous);
    // Starting from the previous limits keeps the hard limit as it was. Only the soft one is
    // lowered, so the destructor can raise it again without privileges.
    rlimit limit = previous;
    limit.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &limit);
    // An ignored signal stays ignored across exec, whereas a handler function would be reset to
    // the default, which for SIGXFSZ ends the process.
    previousHandler = signal(SIGXFSZ, SIG_IGN);
  }
  ~FileSizeLimit() {
    setrlimit(RLIMIT_FSIZE, &previous);
    signal(SIGXFSZ, previousHandler);
  }
};

}  // namespace

// The sixth move is read but its record cannot be written, so the build ends with 6 entries and 5
// moves and the last four plies are never reached. The 42 bytes that would still fit must not
// remain in the file.
TEST(BookBuild, AFailedWriteStopsTheBuildAndCutsTheBookBack) {
  // Each move of the game is a new position: its record is appended. The limit leaves room for
  // five records and a part of the sixth.
  constexpr rlim_t LIMIT = 5 * BOOK_ENTRY_SIZE + 42;
  const std::string game = "e2e4 e7e5 g1f3 b8c6 f1c4 g8f6 d2d3 f8c5 0-0 d7d6\n";
  for (const char* format : {"", "-g"}) {
    SCOPED_TRACE(format[0] ? "PGN" : "plain");
    TempDir dir;
    dir.write("source.txt", game);
    std::vector<std::string> args = {"-0", VERIFY_OFF, "-xsource.txt"};
    if (format[0]) args.push_back(format);
    RunResult r;
    {
      // The limit also applies to the test process itself, so the block ends it as soon as the
      // engine has finished. The source file is written before it begins.
      const FileSizeLimit limit(LIMIT);
      r = runToCompletion(QUILLON_EXE, "quillon", args, dir.path, "", 20000);
    }
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("cannot write Quillon.bo2"), std::string::npos) << r.err;
    EXPECT_EQ(statistics(r), format[0] ? pgnStats(1, 6, 5, 0, 0) : plainStats(1, 6, 5, 0)) << r.err;
    EXPECT_EQ(readFile(dir.file(BOOK_FILE_NAME)).size(), size_t(5 * BOOK_ENTRY_SIZE));
  }
}
