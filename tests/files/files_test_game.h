// Helpers for the in-process file tests: fixtures and temporary files.
#pragma once
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "game/game.h"
#include "support/binary_text.h"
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

}  // namespace filestest
