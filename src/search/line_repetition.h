// The search's repetition table: the game's positions plus the current line.
#pragma once
#include "board/repetition.h"

// One per search thread, filled by that thread before its search.
extern thread_local constinit RepetitionTable searchRepetition;

// The game table is copied into the search table before each search.
void copyRepetitionTable(const RepetitionTable* gameTable);
