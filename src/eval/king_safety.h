// King safety: the shelter of each king and the closeness of the enemy pieces to it.
#pragma once

#include "board/node.h"

// Shelter and tropism, from White's view, for the positional accumulator W (phases 0 to 2).
int kingSafetyTerms(const SearchBoard& board, const NodeRecord& node);
