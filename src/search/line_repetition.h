// The search's repetition table: the game's positions plus the current line.
#pragma once
#include "board/repetition.h"

extern RepetitionTable searchRepetition;  // owned by the search thread during a search, else by its starter

// The game table is copied into the search table before each search.
void copyRepetitionTable(const RepetitionTable* gameTable);
