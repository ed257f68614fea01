#include "protocol/status.h"

#include <cstdio>

#include "board/engine_state.h"
#include "game/game.h"
#include "search/driver.h"

// Reads the search's display counters, and the game only when no search runs.
void printStatusLine(const Game& game) {
  if (!engineState.searchRunning.load() && game.resultState == RESULT_ILLEGAL_SETUP) {
    printf("stat01: 0 0 0 0 0\n");
    fflush(stdout);
    return;
  }
  printSearchStatus();
}
