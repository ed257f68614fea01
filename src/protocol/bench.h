// The bench: a fixed list of positions searched one by one to a depth with a fresh table,
// for the node count that identifies a build and its speed (quillon-bench, quillon bench).
#pragma once
#include <cstdint>

struct Game;

constexpr int BENCH_DEFAULT_DEPTH = 9;

struct BenchSettings {
  int depth = BENCH_DEFAULT_DEPTH;
  int64_t moveTimeMs = 0;  // 0: to the depth
  int positions = 0;       // the first this many positions, 0 all of them
};

struct BenchTotals {
  uint64_t nodes = 0;
  double seconds = 0;
};

// Searches the bench positions in the style in force, printing a line for each and the totals;
// the totals are added to `totals` when given. 0, or 1 when a position is refused.
int benchStyle(Game& game, const BenchSettings& settings, BenchTotals* totals = nullptr);
// "quillon bench [DEPTH]": the bench at one thread and the default table in the default style,
// its last line "<N> nodes <M> nps" as testing frameworks read it. The exit status.
int runBenchCommand(Game& game, int argc, char** argv);
