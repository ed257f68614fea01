// The front end's texts for the outcome of a move: refusals, mates, draws and resignation.
#pragma once

struct Game;

// Prints the text of a makeGameMove result (nothing for 0) and flushes the log.
void printResult(const Game& game, int code, const char* line);
// The result line of a move that ended the game ("1-0 {White mates}", "1/2-1/2 {Stalemate}"...),
// the game standing after it; null for any other code.
const char* gameEndText(const Game& game, int code);
