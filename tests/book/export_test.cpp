// The native book exported as a Polyglot book: read back by the engine, by the export tool's
// run, and by Debian's polyglot program when it is installed.
#include <gtest/gtest.h>

#include <cstdio>

#include "book/book.h"
#include "book/export.h"
#include "probe_fixture.h"

using namespace booktest;

namespace {

// The start position with an untried, a winning and a losing move; a position where both sides
// may castle short, castling stored; a key that is no position and a move that is not legal.
std::vector<BookEntry> nativeBook() {
  const uint16_t castle = uint16_t(WHITE_CASTLE_SHORT_MOVE);
  return {
      entryFor(START_KEY, {{0, 0, mv("e2e4")}, {4, 8, mv("d2d4")}, {2, 0, mv("g1f3")}}),
      entryFor(gameKey(gameAfter("e2e4 e7e5 g1f3 b8c6 f1c4 f8c5")), {{1, 1, castle}, {0, 0, mv("d2d3")}}),
      entryFor("not a position w - -", {{0, 0, mv("e2e4")}}),
      entryFor(gameKey(gameAfter("d2d4")), {{0, 0, uint16_t(parseCoordinateMove("e7e4", BLACK))}}),
  };
}

struct ExportTest : BookDirTest {
  void TearDown() override {
    setPlayBookPath("");
    BookDirTest::TearDown();
  }
};

}  // namespace

TEST_F(ExportTest, WeightsAreTheNativeTicketsAndTheEnginePlaysTheResult) {
  writeBook(nativeBook());
  FILE* in = fopen(BOOK_FILE_NAME, "rb");
  ASSERT_NE(in, nullptr);
  PolyglotExport book;
  exportNativeBook(testGame(), in, book);
  fclose(in);
  EXPECT_EQ(book.positions, 2);
  EXPECT_EQ(book.entries.size(), 5u);
  EXPECT_EQ(book.keysRefused, 1);
  EXPECT_EQ(book.movesRefused, 1);
  FILE* out = fopen("out.bin", "wb");
  ASSERT_TRUE(writePolyglotBook(book, out));
  fclose(out);

  FILE* back = fopen("out.bin", "rb");
  EXPECT_EQ(polyglotFileFault(back), nullptr);
  PolyglotEntry entries[POLYGLOT_MAX_CHOICES];
  Game& start = testGame();
  ASSERT_EQ(findPolyglotEntries(back, polyglotGameKey(start), entries, POLYGLOT_MAX_CHOICES), 3);
  // Highest weight first: d4 won every game (11 tickets), e4 untried (6), Nf3 lost (1).
  const char* moves[] = {"d2d4", "e2e4", "g1f3"};
  const uint16_t weights[] = {11, 6, 1};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(movePolyglotToEngine(entries[i].move, start.gameBoard.board, start.gameBoard.pieceKind, WHITE),
              Move(mv(moves[i])));
    EXPECT_EQ(entries[i].weight, weights[i]);
  }
  fclose(back);

  ASSERT_TRUE(setPlayBookPath("out.bin"));
  Game& italian = gameAfter("e2e4 e7e5 g1f3 b8c6 f1c4 f8c5");
  bool castled = false;
  for (int i = 0; i < 40 && !castled; ++i) {
    Move list[MOVE_LIST_SIZE];
    rootList(italian, list);
    bookMissesLeft = BOOK_MISS_LIMIT;
    ASSERT_TRUE(tryBookMove(italian, list));
    castled = moveCode(list[0]) == WHITE_CASTLE_SHORT_MOVE;
  }
  EXPECT_TRUE(castled) << "castling is read back as castling";
}

// The tool end to end; polyglot dump-book reads the result when it is installed.
TEST_F(ExportTest, TheToolWritesABookOtherProgramsRead) {
  writeBook(nativeBook());
  const RunResult r =
      runToCompletion(QUILLON_BOOK_EXPORT_EXE, "quillon-book-export", {BOOK_FILE_NAME, "out.bin"}, dir.path, "");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "Positions=2 Entries=5 KeysRefused=1 MovesRefused=1\n");
  EXPECT_EQ(readFile(dir.file("out.bin")).size(), size_t(5 * POLYGLOT_ENTRY_SIZE));
  const RunResult missing =
      runToCompletion(QUILLON_BOOK_EXPORT_EXE, "quillon-book-export", {"absent.bo2", "x.bin"}, dir.path, "");
  EXPECT_EQ(missing.status, 1);
  EXPECT_TRUE(readFile(dir.file("x.bin")).empty());

  const char* polyglot = "/usr/games/polyglot";
  if (access(polyglot, X_OK) != 0) GTEST_SKIP() << polyglot << " not installed";
  const RunResult dump = runToCompletion(
      polyglot, "polyglot", {"dump-book", "-bin", "out.bin", "-color", "white", "-out", "white.txt"}, dir.path, "");
  ASSERT_EQ(dump.status, 0) << dump.err;
  const std::string lines = readFile(dir.file("white.txt"));
  // 11, 6 and 1 of 18 tickets.
  EXPECT_NE(lines.find("1. d4{61%}"), std::string::npos) << lines;
  EXPECT_NE(lines.find("1. e4{33%}"), std::string::npos) << lines;
  EXPECT_NE(lines.find("1. Nf3{6%}"), std::string::npos) << lines;
}
