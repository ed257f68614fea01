// Static evaluation of the search's current node, for the side to move.
#pragma once
#include "board/node.h"
#include "eval/draw_value.h"

// Score in 1/400 pawn from the view of `side`, a multiple of 4; stores the phase in node.phase.
// Reads the shared searchBoard for the node's pieces.
int evaluate(int side, NodeRecord& node);
