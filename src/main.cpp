// Quillon: a chess engine for xboard and UCI front ends.
#include "game/game.h"
#include "protocol/engine_start.h"

int main(int argc, char** argv) {
  static Game game;
  initGame(game);
  const int status = runEngine(game, argc, argv);
  destroyGame(game);
  return status;
}
