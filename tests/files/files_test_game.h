// One game for the in-process file tests, built once.
#pragma once
#include <string>

#include "binary_text.h"
#include "game/game.h"

namespace filestest {

inline Game& testGame() {
  static Game game;
  static bool built = false;
  if (!built) {
    initGame(game);
    built = true;
  }
  return game;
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
