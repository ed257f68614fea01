// The front end's texts for the outcome of a move: refusals, mates, draws and resignation.
#pragma once

struct Game;

// Prints the text of a makeGameMove result (nothing for 0) and flushes the log.
void printResult(const Game& game, int code, const char* line);
