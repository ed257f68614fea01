/*
 * Keeps one static Game that testGame resets and lists again, so references from earlier calls
 * follow every later setup.
 */
#include "support/test_game.h"

#include <gtest/gtest.h>

#include "files/setup.h"

Game& sharedTestGame() {
  static Game game;
  static bool built = false;
  if (!built) {
    initGame(game);
    built = true;
  }
  return game;
}

Game& testGame() {
  Game& game = sharedTestGame();
  newGame(game);
  listGameMoves(game);
  return game;
}

Game& testGameAt(const char* fen) {
  Game& game = testGame();
  if (fen) {
    EXPECT_EQ(setupFromFen(game, fen), 0) << fen;
  }
  return game;
}

int legalCount(const Game& game) {
  int n = 0;
  // A zero move ends the list; illegal entries may stand among the others.
  for (const Move* e = game.moveList; *e; ++e) n += !isIllegalEntry(*e);
  return n;
}
