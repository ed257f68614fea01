/*
 * Overwrites the whole search table, so no earlier line survives.
 */
#include "search/line_repetition.h"

#include <cstring>

void copyRepetitionTable(RepetitionTable* searchTable, const RepetitionTable* gameTable) {
  memcpy(searchTable, gameTable, sizeof *searchTable);
}
