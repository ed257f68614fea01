// The alpha-beta node, one template on the side to move (defined with the search's rules in
// alphabeta.cpp; the capture search calls it for evasions).
#pragma once
#include "board/node.h"
#include "board/position.h"

// The position's 64-bit table lock.
inline uint64_t recordLock(const NodeRecord& r) {
  return uint64_t(uint32_t(r.hashLock[0])) | uint64_t(uint32_t(r.hashLock[1])) << 32;
}

struct SearchThread;

// Plays `move` of the other side (0 = null move) on the thread's board, searches the position
// with Side to move and takes the move back; SCORE_ILLEGAL when the move was illegal.
template <int Side>
int searchNode(SearchThread& t, Move move, int flags, int depth, int alpha, int beta, const NodeRecord* parent);

inline int searchWhite(SearchThread& t, Move move, int flags, int depth, int alpha, int beta,
                       const NodeRecord* parent) {
  return searchNode<WHITE>(t, move, flags, depth, alpha, beta, parent);
}
inline int searchBlack(SearchThread& t, Move move, int flags, int depth, int alpha, int beta,
                       const NodeRecord* parent) {
  return searchNode<BLACK>(t, move, flags, depth, alpha, beta, parent);
}
