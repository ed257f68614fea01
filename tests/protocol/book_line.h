// A book that knows one opening line for White, for the tests of book replies on short clocks.
#pragma once
#include <string>
#include <vector>

#include "book/probe_fixture.h"

// The line, White's and Black's moves in turn; the book holds White's move at each of its
// positions and nothing else.
inline const std::vector<std::string>& bookLine() {
  static const std::vector<std::string> line = {"e2e4", "e7e5", "g1f3", "b8c6", "f1c4", "f8c5",
                                                "c2c3", "g8f6", "d2d3", "d7d6", "b1d2", "a7a6"};
  return line;
}

// The book file's bytes for bookLine().
inline std::string bookLineBytes() {
  using namespace booktest;
  std::vector<BookEntry> entries;
  std::string played;
  for (size_t ply = 0; ply < bookLine().size(); ply += 2) {
    entries.push_back(entryFor(gameKey(gameAfter(played.c_str())), {BookMoveSlot{0, 0, mv(bookLine()[ply].c_str())}}));
    played += bookLine()[ply] + " " + bookLine()[ply + 1] + " ";
  }
  return bookFileBytes(entries);
}

// Six full book pauses of 300 ms take longer than this: a bound that load cannot shorten a
// sleep below, yet far above the replies of an engine that does not pause on a short clock.
constexpr long long BOOK_LINE_BOUND_MS = 1500;
