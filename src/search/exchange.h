// Static exchange evaluation on a search thread's board: what a capture wins or loses when both
// sides go on taking on its square, least valuable attacker first.
#pragma once
#include "board/node.h"
#include "board/position.h"

// The material Side gains with `move` (a capture, or a quiet move onto an attacked square)
// after the best sequence of recaptures on its target square, in search units.
template <int Side>
int staticExchange(const SearchBoard& b, Move move);

// True when `move` loses material by exchange; a capture of a man worth at least the mover, and
// a promotion, never do.
template <int Side>
inline bool losesMaterial(const SearchBoard& b, Move move) {
  if (isPromotion(move) || moveKind(move) == MOVE_EN_PASSANT) return false;
  if (b.pieceValue[b.board[moveTo(move)]] >= b.pieceValue[b.board[moveFrom(move)]]) return false;
  return staticExchange<Side>(b, move) < 0;
}
