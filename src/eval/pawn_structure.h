// Pawn accumulator of the evaluation and the leading passed pawn of each side.
#pragma once
#include <cstdint>

#include "board/node.h"
#include "eval/pawn_cache.h"

// Pawn score from White's view for the node on `board` (doubled, backward and passed pawns,
// pawn islands, the king and pawn ending, kings near the leading passers), served from
// the thread's pawn cache when it can be; sets the leading passers' squares (0 = none), which the
// caller clears before the call.
int evaluatePawnStructure(const SearchBoard& board, PawnCacheUse& cache, const NodeRecord& node, int side,
                          int& whitePasser, int& blackPasser);
