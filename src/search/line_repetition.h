// The search's repetition table: the game's positions plus the current line.
#pragma once
#include "board/repetition.h"

// The game table is copied into a search thread's table before each search; the search adds
// the current line to it.
void copyRepetitionTable(RepetitionTable* searchTable, const RepetitionTable* gameTable);
