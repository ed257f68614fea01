#include "protocol/status.h"

#include <cstdio>

#include "board/shared_flags.h"
#include "game/game.h"
#include "game/result_text.h"
#include "search/driver.h"

bool printRootResult(const Game& game) {
  if (game.resultState == RESULT_CHECKMATE) printResult(game, GAME_MATE, "");
  else if (game.resultState == RESULT_STALEMATE) printResult(game, GAME_STALEMATE, "");
  else return false;
  return true;
}

// The running search's counters; with none running, the result line of a root without a
// legal move or an empty status. The game is read only when no search runs.
void printStatusLine(const Game& game) {
  if (engineState.searchRunning.load()) {
    printSearchStatus();
    return;
  }
  if (printRootResult(game)) return;
  printf("stat01: 0 0 0 0 0\n");
  fflush(stdout);
}
