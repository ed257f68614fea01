// The xboard loop: start-up in its fixed order, then one command or move per line.
#pragma once
#include <cstdio>

#include "protocol/input_line.h"

struct Game;

// Loop state beside the game.
struct LoopState {
  int engineSide = 1;  // 0 the engine plays White, 1 Black
  int forceMode = 0;
  int searchResult = 0;      // written by the search thread
  char engineName[16] = "";  // ENGINE_NAME_LENGTH characters of the banner
  char pendingReply[INPUT_LINE_SIZE + 8] = "";
};

// Speaks the xboard protocol from the first line (already read) until QUIT or the end of
// input; returns the exit status.
int runXboardLoop(Game& game, const char* engineName, const char* firstLine);
// Dispatches one line as received (its first 199 characters): commands and moves are read
// upper-cased, file names as sent. Returns false when the loop must end.
bool dispatchLine(Game& game, LoopState& loop, const char* received);
