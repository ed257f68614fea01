// Merging books built apart: moves join their position's entry in order with their counters,
// up to five; whole files merge in the order given, torn tails left out, and the tool replaces
// its output only once the merge is written.
#include <gtest/gtest.h>

#include <fstream>

#include "book/merge.h"
#include "probe_fixture.h"

using namespace booktest;

namespace {

BookEntry startEntry(std::initializer_list<BookMoveSlot> slots) { return entryFor(START_KEY, slots); }

std::vector<uint16_t> movesOf(const BookEntry& e) {
  std::vector<uint16_t> moves;
  for (const BookMoveSlot& s : e.slot)
    if (s.move != 0) moves.push_back(s.move);
  return moves;
}

}  // namespace

TEST(BookMerge, MovesJoinInOrderWithTheirCountersUpToFive) {
  const uint16_t e4 = mv("e2e4"), d4 = mv("d2d4"), c4 = mv("c2c4"), f3 = mv("g1f3"), b3 = mv("b2b3"), g3 = mv("g2g3");
  struct Case {
    BookEntry into, from;
    std::vector<uint16_t> moves;
    int added;
  };
  const Case cases[] = {
      {startEntry({{0, 0, e4}}), startEntry({{0, 0, d4}, {0, 0, e4}, {0, 0, c4}}), {e4, d4, c4}, 2},
      {startEntry({}), startEntry({{3, 4, f3}}), {f3}, 1},
      {startEntry({{0, 0, e4}, {0, 0, d4}, {0, 0, c4}, {0, 0, f3}}),
       startEntry({{0, 0, b3}, {0, 0, g3}}),
       {e4, d4, c4, f3, b3},
       1},
      {startEntry({{0, 0, e4}}), startEntry({}), {e4}, 0},
  };
  for (const Case& c : cases) {
    BookEntry into = c.into;
    EXPECT_EQ(mergeBookEntry(into, c.from), c.added);
    EXPECT_EQ(movesOf(into), c.moves);
  }
  // Counters travel with a new move; a move both hold keeps the counters it had.
  BookEntry into = startEntry({{2, 3, e4}});
  mergeBookEntry(into, startEntry({{9, 9, e4}, {3, 4, d4}}));
  EXPECT_EQ(into.slot[0], (BookMoveSlot{2, 3, e4}));
  EXPECT_EQ(into.slot[1], (BookMoveSlot{3, 4, d4}));
}

TEST(BookMerge, TheToolMergesFilesInOrderAndLeavesItsOutputWholeOnFailure) {
  const TempDir dir;
  const std::string afterE4 = gameKey(gameAfter("e2e4")), afterD4 = gameKey(gameAfter("d2d4"));
  dir.write("out.bo2", bookFileBytes({entryFor(START_KEY, {{0, 0, mv("e2e4")}})}));
  // A part with a torn tail: its whole records count, the tail does not.
  dir.write("a.bo2", bookFileBytes({entryFor(afterE4, {{0, 0, mv("e7e5")}}),
                                    entryFor(START_KEY, {{0, 0, mv("e2e4")}, {0, 0, mv("d2d4")}})}) +
                         std::string(37, '\x7f'));
  dir.write("b.bo2",
            bookFileBytes({entryFor(START_KEY, {{0, 0, mv("c2c4")}}), entryFor(afterD4, {{0, 0, mv("d7d5")}})}));
  const auto merge = [&dir](const std::vector<std::string>& args) {
    return runToCompletion(QUILLON_BOOK_MERGE_EXE, "quillon-book-merge", args, dir.path, "");
  };
  const RunResult r = merge({"out.bo2", "a.bo2", "b.bo2"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "Entries=3 MovesAdded=4\n");
  const std::string merged = readFile(dir.file("out.bo2"));
  EXPECT_EQ(merged, bookFileBytes({entryFor(START_KEY, {{0, 0, mv("e2e4")}, {0, 0, mv("d2d4")}, {0, 0, mv("c2c4")}}),
                                   entryFor(afterE4, {{0, 0, mv("e7e5")}}), entryFor(afterD4, {{0, 0, mv("d7d5")}})}));
  // A missing input: status 1, the output as it was.
  EXPECT_EQ(merge({"out.bo2", "a.bo2", "missing.bo2"}).status, 1);
  EXPECT_EQ(readFile(dir.file("out.bo2")), merged);
  EXPECT_EQ(merge({"out.bo2"}).status, 1) << "no input";
}
