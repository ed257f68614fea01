// The alpha-beta node: its flags, the rules tests check, and the node itself, one template on
// the side to move (its steps are in alphabeta.cpp). The capture search calls it for evasions.
#pragma once
#include "board/node.h"
#include "board/position.h"
#include "search/score.h"

// ---- The node's flags: what a parent asks of its child, bits of one word passed down. ----
constexpr int LEGALITY_FLAG = 1 << 1;  // the parent's move may leave its king attacked: the child tests it
constexpr int PV_FLAG = 1 << 3;        // a principal-variation node
constexpr int NULL_FLAG = 1 << 7;      // below a null move: no repetition claims, no move clock, no deepening
constexpr int IID_FLAG = 1 << 10;      // the node entered again by itself: the line's claim is its own
constexpr int REDUCED_FLAG = 1 << 11;  // the line has taken its futility reduction
// Selective style: a late move the parent drops unless it gives check; and a late move's
// reduction in plies, in the field at REDUCTION_SHIFT, given back when the move checks.
constexpr int PRUNE_FLAG = 1 << 14;
constexpr int REDUCTION_SHIFT = 16;
constexpr int REDUCTION_FIELD = 0xFF;
constexpr int VERIFY_FLAG = 1 << 15;   // a null-move verification search: no null move at its root
constexpr int EXCLUDE_FLAG = 1 << 24;  // a singular-move test: the node's table move is left out
// Read once at the node's entry and never passed on.
constexpr int ENTRY_FLAGS = IID_FLAG | PRUNE_FLAG | VERIFY_FLAG | EXCLUDE_FLAG | (REDUCTION_FIELD << REDUCTION_SHIFT);
// What every child inherits of its node's flags; what the null move's child inherits.
constexpr int INHERITED_FLAGS = NULL_FLAG | REDUCED_FLAG;
constexpr int NULL_INHERITED_FLAGS = REDUCED_FLAG;

inline bool hasFlag(int flags, int flag) { return (flags & flag) != 0; }
// The flags that hand a late move's reduction of `plies` to the child, and the child's reading.
inline int reductionFlags(int plies) { return plies << REDUCTION_SHIFT; }
inline int reductionOf(int flags) { return (flags >> REDUCTION_SHIFT) & REDUCTION_FIELD; }

// ---- Rules of the node. ----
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

// The position's 64-bit table lock.
inline uint64_t recordLock(const NodeRecord& r) {
  return uint64_t(uint32_t(r.hashLock[0])) | uint64_t(uint32_t(r.hashLock[1])) << 32;
}

struct SearchThread;

// The node with Side to move below its parent's record. The parent hands its move down
// unplayed: the child plays `parentMove` (of the other side; 0 a null move) on the thread's
// board, tests its legality and its pruning there, searches, and takes it back on leaving.
// Depth in 1/PLY plies; SCORE_ILLEGAL when the move was illegal.
template <int Side>
int searchNode(SearchThread& t, Move parentMove, int flags, int depth, int alpha, int beta, const NodeRecord* parent);

inline int searchWhite(SearchThread& t, Move parentMove, int flags, int depth, int alpha, int beta,
                       const NodeRecord* parent) {
  return searchNode<WHITE>(t, parentMove, flags, depth, alpha, beta, parent);
}
inline int searchBlack(SearchThread& t, Move parentMove, int flags, int depth, int alpha, int beta,
                       const NodeRecord* parent) {
  return searchNode<BLACK>(t, parentMove, flags, depth, alpha, beta, parent);
}
