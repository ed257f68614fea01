// The engine's log file: game headers, every move received and played.
#pragma once
#include <cstdio>

#include "board/position.h"

struct Game;

// Opens "<base name>.log" in the working directory for appending, named after the
// program's base name ("/usr/games/quillon" writes "./quillon.log"), so that each
// engine folder keeps its own log; in the user's state folder when the working directory
// may not be written to. The engine runs without a log if that fails.
void openLog(const char* programPath);
void closeLog();
// The front end's log switch: while off nothing is written (the file stays open).
void setLogEnabled(bool on);
bool logEnabled();
void flushLog();
// Writes a text to the log as it stands (nothing without a log).
void logText(const char* text);
// The two header lines of a new game.
void logNewGame();
// One move line; `annotation` (score and variation, may be null) goes inside the braces.
void logMove(const Game& game, Move move, const char* annotation);
