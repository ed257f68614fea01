// Pawn accumulator of the evaluation and the leading passed pawn of each side.
#pragma once
#include <cstdint>

#include "board/node.h"

// Pawn score from White's view for the current node (doubled, backward and passed pawns,
// pawn islands, the king and pawn ending, kings near the leading passers), served from
// the pawn cache when it can be; sets the leading passers' squares (0 = none), which the
// caller clears before the call.
int evaluatePawnStructure(const NodeRecord& node, int side, int& whitePasser, int& blackPasser);
