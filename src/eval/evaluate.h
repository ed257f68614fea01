// Static evaluation of the search's current node, for the side to move.
#pragma once
#include "board/node.h"

// Largest static score: below the mate range and inside a signed 16-bit score field.
constexpr int SCORE_STATIC_BOUND = 31996;
constexpr int clampStaticScore(int v) {
  return v > SCORE_STATIC_BOUND ? SCORE_STATIC_BOUND : v < -SCORE_STATIC_BOUND ? -SCORE_STATIC_BOUND : v;
}

// The draw score from White's view: drawScore counts for rootSide; bounded like a static score.
int whiteDrawValue();

// Score in 1/400 pawn from the view of `side`, a multiple of 4; stores the phase in node.phase.
// Reads the shared searchBoard for the node's pieces.
int evaluate(int side, NodeRecord& node);
