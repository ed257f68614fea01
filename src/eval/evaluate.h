// Static evaluation of the search's current node, for the side to move.
#pragma once
#include "search/node.h"

// Score in 1/400 pawn from the view of `side`, a multiple of 4; stores the phase in node.phase.
int evaluate(int side, NodeRecord& node);
