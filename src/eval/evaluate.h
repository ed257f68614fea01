// Static evaluation of the search's current node, for the side to move.
#pragma once
#include "board/node.h"
#include "eval/draw_value.h"
#include "eval/pawn_cache.h"

// Score in 1/400 pawn from the view of `side`, a multiple of 4; stores the phase in node.phase.
// Reads the node's pieces on `board`; the pawn score goes through the thread's pawn cache.
int evaluate(const SearchBoard& board, PawnCacheUse& cache, int side, NodeRecord& node);
