#include "game/thinking.h"

#include "board/engine_state.h"
#include "game/game.h"
#include "platform/clock.h"

std::atomic<int> movesPerControl{6};
std::atomic<int> baseSeconds{60};
std::atomic<int> incrementSeconds{0};
std::atomic<int> ownClock{0};
std::atomic<int> opponentClock{0};

void stopSearch() {
  if (!engineState.searchRunning.load()) return;
  engineState.stopPending.store(1);
  engineState.stopRequest.store(1);
  while (engineState.searchRunning.load()) sleepMs(10);
  engineState.stopPending.store(0);
}

void allocateTime(Game&) {}

int think(Game&) { return -1; }

// The search comes with its own issue; until then no thread is started.
bool startSearchThread(Game&, int*) { return false; }
