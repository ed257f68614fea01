// Thinking control: the stop handshake, the search thread and the time budget.
#pragma once
#include <atomic>

struct Game;

// Time control (LEVEL, TIME, OTIM); written by the command loop, read when a think starts.
extern std::atomic<int> movesPerControl;   // moves
extern std::atomic<int> baseSeconds;       // seconds
extern std::atomic<int> incrementSeconds;  // seconds
extern std::atomic<int> ownClock;          // tenths of a second
extern std::atomic<int> opponentClock;     // tenths of a second

// Ends any running search and returns once the search thread is gone.
void stopSearch();
// Sets the game's target and maximum time for the next think.
void allocateTime(Game& game);
// Thinks once on the game's position (on the calling thread); the search result
// word (move in the low 16 bits, score in the high 16), or -1 when the game is over.
int think(Game& game);
// Starts the search thread on the game; false when it cannot be started.
bool startSearchThread(Game& game, int* resultWord);
