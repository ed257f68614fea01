// The search of the root shared by the main search's iterations and the helpers': one root
// move searched on a thread's record, the root list's scores and order, and the set-up of an
// iteration.
#pragma once
#include "board/node.h"
#include "board/position.h"

struct SearchState;
struct SearchThread;

// Extensions stop at this ply of an iteration of depth d: 2d - 1, at most MAX_EXTENSION_PLY.
constexpr int MAX_EXTENSION_PLY = 40;
inline int extensionPlyLimit(int depth) {
  return 2 * depth - 1 < MAX_EXTENSION_PLY ? 2 * depth - 1 : MAX_EXTENSION_PLY;
}

// Score of `move` for the side to move after it, searched on the thread's record; depth in plies.
int searchRootMove(SearchThread& t, int side, Move move, int flags, int depth, int alpha, int beta,
                   const Position& position);
void resetRootScores(Move* list);
void sortRootMoves(Move* list);
// The start of an iteration of `depth` plies: the root's ply, the extension limit and the
// deepest ply reset, the root moves' scores cleared.
void startIteration(SearchState& state, Position& position, Move* rootMoves, int depth);
