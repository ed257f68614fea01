// The capture search below the horizon.
#pragma once
#include "board/node.h"
#include "board/position.h"

struct SearchThread;

// Searches the captures (and queen promotions) of Side on the thread's board after
// `entryMove`; the record already carries ply p. Returns a score from Side's view,
// or SCORE_ILLEGAL when Side can take the other king (the entry move was illegal).
template <int Side>
int quiesce(SearchThread& t, int alpha, int beta, int depth, int p, NodeRecord& rec, Move entryMove);
