#include "search/ttable.h"

uint8_t tableAge = 0;

void clearTranspositionTable() { tableAge = 0; }
