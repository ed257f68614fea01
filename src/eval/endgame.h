// Ending terms of the evaluation: the phase-3 corrections and the pawnless endings.
#pragma once

#include "board/node.h"

// Accumulators that the phase-3 terms change, all from White's view.
struct EndgameScores {
  int material;    // M
  int pawns;       // P
  int positional;  // W
};

// Phase-3 terms in their fixed order, given the leading passers (0 = none) and the side to move.
void applyEndgameTerms(const SearchBoard& board, const NodeRecord& node, int side, int whitePasser, int blackPasser,
                       EndgameScores& scores);

// White-view value of a position without pawns and with at most four pieces.
int evaluatePawnlessEnding(const SearchBoard& board, const NodeRecord& node);
