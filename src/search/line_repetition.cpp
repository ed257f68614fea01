#include "search/line_repetition.h"

#include <cstring>

RepetitionTable searchRepetition;

void copyRepetitionTable(const RepetitionTable* gameTable) {
  memcpy(&searchRepetition, gameTable, sizeof searchRepetition);
}
