// Static evaluation of the search's current node, for the side to move.
#pragma once
#include "board/node.h"
#include "eval/draw_value.h"
#include "eval/nnue.h"
#include "eval/pawn_cache.h"

// Score in 1/400 pawn from the view of `side`, a multiple of 4; stores the phase in node.phase.
// Reads the node's pieces on `board`; the pawn score goes through the thread's pawn cache.
int evaluate(const SearchBoard& board, PawnCacheUse& cache, int side, NodeRecord& node);

// The network's score of the node from its accumulator pair, kept like the hand-written one:
// the phase stored in node.phase, for the side to move, a multiple of 4.
int evaluateByNetwork(const nnue::Accumulator& acc, const SearchBoard& board, int side, NodeRecord& node);

// The common end of both: `whiteScore` held at the draw value when the side ahead has too
// little left to win, kept out of the mate range, rounded to a multiple of 4 toward zero and
// turned to `side`'s view.
int finishStaticScore(const SearchBoard& board, const NodeRecord& node, int side, int whiteScore);
