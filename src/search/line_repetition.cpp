#include "search/line_repetition.h"

#include <cstring>

thread_local constinit RepetitionTable searchRepetition{};

void copyRepetitionTable(const RepetitionTable* gameTable) {
  memcpy(&searchRepetition, gameTable, sizeof searchRepetition);
}
