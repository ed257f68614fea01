#include "search/exchange.h"

#include <cstdlib>

#include "board/node.h"
#include "board/side_constants.h"
#include "board/tables.h"

namespace {

constexpr int EXCHANGE_KING_VALUE = 100000;  // a king takes last: no side gives it up
constexpr int MAX_EXCHANGE = 34;             // captures on one square: every man and a margin

inline int exchangeValue(const SearchBoard& b, int slot) {
  return b.pieceKind[slot] == KING ? EXCHANGE_KING_VALUE : b.pieceValue[slot];
}

// True when the square between `from` and `target` along step d are empty but for men gone.
inline bool rayOpen(const SearchBoard& b, int from, int target, int d, uint32_t gone) {
  for (int sq = from + d; sq != target; sq += d) {
    const int slot = b.board[sq];
    if (slot != EMPTY && !(gone >> slot & 1u)) return false;
  }
  return true;
}

// The least valuable man of `side` that attacks `target`, men in `gone` left out; -1 if none.
int leastAttacker(const SearchBoard& b, int target, int side, uint32_t gone) {
  const SideConstants& a = sideConstants[side];
  int best = -1, bestValue = 0;
  for (int i = a.firstSlot; i < a.firstSlot + 16; ++i) {
    const int s = b.pieceSquare[i];
    if (s < 0 || (gone >> i & 1u)) continue;
    const int d = lineStep[s][target];
    if (d == 0) continue;
    const int kind = b.pieceKind[i];
    const int step = stepKind[std::abs(d)];
    bool attacks;
    if (step == STEP_KNIGHT) {
      attacks = kind == KNIGHT;
    } else {
      const bool straight = step == STEP_STRAIGHT;
      if (kind == QUEEN || kind == (straight ? ROOK : BISHOP)) attacks = rayOpen(b, s, target, d, gone);
      else if (s + d != target) attacks = false;
      else attacks = i == a.kingSlot || (!straight && kind == a.pawnKind && (d > 0) == (a.pawnDir > 0));
    }
    if (!attacks) continue;
    const int value = exchangeValue(b, i);
    if (best < 0 || value < bestValue) {
      best = i;
      bestValue = value;
    }
  }
  return best;
}

}  // namespace

template <int Side>
int staticExchange(const SearchBoard& b, Move move) {
  const int target = moveTo(move), from = moveFrom(move);
  const int mover = b.board[from];
  int gain[MAX_EXCHANGE];
  gain[0] = moveKind(move) == MOVE_EN_PASSANT ? PAWN_VALUE : b.pieceValue[b.board[target]];
  uint32_t gone = 1u << mover;
  // An en-passant capture clears the captured pawn's square as well.
  if (moveKind(move) == MOVE_EN_PASSANT) gone |= 1u << b.board[target - sideConstants[Side].pawnDir];
  int onSquare = exchangeValue(b, mover);
  int side = 1 - Side;
  int n = 0;
  while (n + 1 < MAX_EXCHANGE) {
    const int a = leastAttacker(b, target, side, gone);
    if (a < 0) break;
    // gain[n]: what the side taking at step n has won when the exchange stops after it.
    ++n;
    gain[n] = onSquare - gain[n - 1];
    onSquare = exchangeValue(b, a);
    gone |= 1u << a;
    side = 1 - side;
  }
  // Each side takes only when taking does better than stopping.
  for (; n > 0; --n) gain[n - 1] = -(-gain[n - 1] > gain[n] ? -gain[n - 1] : gain[n]);
  return gain[0];
}

template int staticExchange<WHITE>(const SearchBoard&, Move);
template int staticExchange<BLACK>(const SearchBoard&, Move);
