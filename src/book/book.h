// Opening book probe used by the search driver.
#pragma once
#include "board/position.h"

// Puts a book move first in rootMoves and returns true; false when the book has none.
bool tryBookMove(Move* rootMoves);
