// Helpers for the in-process file tests: fixtures, squares, temporary files.
#pragma once
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "binary_text.h"
#include "game/game.h"
#include "support/test_game.h"

namespace filestest {

// Writes bytes to a file in the test's temporary directory; returns its path.
inline std::string writeTemp(const std::string& name, const std::string& bytes) {
  const std::string path = testing::TempDir() + "quillon_" + name;
  FILE* f = fopen(path.c_str(), "wb");
  fwrite(bytes.data(), 1, bytes.size(), f);
  fclose(f);
  return path;
}

inline std::string fixture(const char* name) { return std::string(QUILLON_TEST_DATA) + "/files/" + name; }

// Square of a1 = 0 ... h8 = 63 from text such as "e1".
constexpr int sq(const char* t) { return (t[0] - 'a') + 8 * (t[1] - '1'); }

// True when the side to move has at least one legal move listed.
inline bool hasLegalMove(const Game& game) {
  for (const Move* e = game.moveList; *e != 0; ++e)
    if (!isIllegalEntry(*e)) return true;
  return false;
}

}  // namespace filestest
