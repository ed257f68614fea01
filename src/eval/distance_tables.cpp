/*
 * Fills both lookup tables by running through every possible index, so initDistanceTables must run
 * before either is read; until then they hold zeros.
 */
#include "eval/distance_tables.h"

#include <bit>
#include <cstdlib>

int32_t squareDistance[64][64];
int8_t pawnFileTable[65536];

namespace {

// Runs of consecutive files in a mask, and how many of them are a single file.
struct FileRuns {
  int islands;
  int isolated;
};

FileRuns fileRuns(unsigned mask) {
  FileRuns runs{0, 0};
  int length = 0;
  // The extra pass at f = 8 closes a run that reaches the last file; without it mask 0x80 would
  // count no island.
  for (int f = 0; f <= 8; ++f) {
    if (f < 8 && (mask >> f & 1)) {
      ++length;
      continue;
    }
    if (length > 0) {
      ++runs.islands;
      if (length == 1) ++runs.isolated;
    }
    length = 0;
  }
  return runs;
}

}  // namespace

void initDistanceTables() {
  for (int a = 0; a < 64; ++a)
    for (int b = 0; b < 64; ++b) {
      const int df = std::abs((a & 7) - (b & 7));
      const int dr = std::abs((a >> 3) - (b >> 3));
      squareDistance[a][b] = df > dr ? df : dr;
    }
  for (unsigned w = 0; w < 256; ++w) {
    const FileRuns white = fileRuns(w);
    for (unsigned b = 0; b < 256; ++b) {
      const FileRuns black = fileRuns(b);
      // With w = 0x05 and b = 0x03: (1 - 2) + 2 * (0 - 2) + 1 - 1 = -5.
      const int value = (black.islands - white.islands) + 2 * (black.isolated - white.isolated) +
                        std::popcount(w & ~b & 0xFFu) - std::popcount(b & ~w & 0xFFu);
      pawnFileTable[w << 8 | b] = int8_t(value);
    }
  }
}
