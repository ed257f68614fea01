// The "." status line of a running search.
#pragma once

struct Game;

// The search's counters; after a refused set-up, with no search to report on, a line of zeros
// that names no move.
void printStatusLine(const Game& game);
