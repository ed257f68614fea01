// The "." status line of a running search, and the result line of a root without a legal move.
#pragma once

struct Game;

// The running search's counters (its legal root moves and those left to search); with no
// search running, the result line of a root without a legal move, else a line of zeros that
// names no move.
void printStatusLine(const Game& game);
// Prints the result line of a root without a legal move ("0-1 {Black mates}",
// "1/2-1/2 {Stalemate}"); false, printing nothing, when the game's root has legal moves.
bool printRootResult(const Game& game);
