// Flags shared by the command loop and the search thread.
#pragma once
#include <atomic>
#include <cstdint>

struct EngineState {
  std::atomic<int> analyzeMode{0};    // analysis instead of play
  std::atomic<int> searchRunning{0};  // a search thread exists
  std::atomic<int> stopPending{0};    // the command loop waits in stopSearch
  std::atomic<int> stopRequest{0};    // the running search must end now
  std::atomic<int> ponderEnabled{0};  // think on the opponent's time
  std::atomic<int> postThinking{0};   // print thinking lines
  std::atomic<int> drawScore{0};      // score of a drawn position, 1/400 pawn
  std::atomic<int> resignAllowed{1};  // the resign rule may end a lost game
  std::atomic<int> rootSide{0};       // side to move of the game
};

extern EngineState engineState;
