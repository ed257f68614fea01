// Quillon: an xboard-protocol chess engine.
#include "game/game.h"
#include "protocol/command_loop.h"

int main(int argc, char** argv) {
  static Game game;
  initGame(game);
  const int status = runEngine(game, argc, argv);
  destroyGame(game);
  return status;
}
