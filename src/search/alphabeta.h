// The alpha-beta node's flags and rules; the node itself is declared in search_node.h.
#pragma once
#include "board/node.h"
#include "search/score.h"
#include "search/search_node.h"

constexpr int LEGALITY_FLAG = 0x2;
constexpr int PV_FLAG = 0x8;
constexpr int NULL_FLAG = 0x80;
constexpr int IID_FLAG = 0x400;
constexpr int REDUCED_FLAG = 0x800;
// Set by the selective search on a late quiet move: the child drops the move unless it gives
// check, or gives back its reduction (in plies, in the field at REDUCTION_SHIFT) when it does.
constexpr int PRUNE_FLAG = 0x4000;
constexpr int REDUCTION_SHIFT = 16;
constexpr int REDUCTION_FIELD = 0xFF;
constexpr int EXCLUDE_FLAG = 0x1000000;  // a singular-move test: the node's table move is left out
constexpr int VERIFY_FLAG = 0x8000;  // a null-move verification search: no null move at its root
constexpr int INHERITED_FLAGS = 0x1F80;       // what a child inherits of its parent's flags
constexpr int NULL_INHERITED_FLAGS = 0x1F00;  // what the null-move search inherits

constexpr int NULL_MIN_DEPTH = 2 * PLY;
// Tablebase value m of a won (lost) position at ply p scores 2m - p - TB_WIN_BASE
// (2m + p + TB_LOSS_BASE): a mate distance counted from the node.
constexpr int TB_WIN_BASE = 32833;
constexpr int TB_LOSS_BASE = 32832;

// Conditions of the null move: allowed by the table, not in check, two plies
// left, entered by a real move, two pieces besides pawns and king, room in the
// ply range, and beta not already a mate bound.
inline bool nullMoveAllowed(bool allowed, bool inCheck, int depth, Move entryMove, int pieceCount, int ply, int beta) {
  return allowed && !inCheck && depth >= NULL_MIN_DEPTH && entryMove != 0 && pieceCount > 1 && ply < MAX_PLY &&
         beta < SCORE_MATE_BOUND;
}

// Score of a tablebase value m (not TB_NO_VALUE) at ply p: a win or loss
// becomes a mate distance from the node, 0 the draw score.
inline int tablebaseResult(int m, int ply, int draw) {
  return m == 0 ? draw : m > 0 ? 2 * m - ply - TB_WIN_BASE : 2 * m + ply + TB_LOSS_BASE;
}
