#include "search/ordering.h"

#include <cstring>

#include "board/castling.h"
#include "board/movegen.h"
#include "search/exchange.h"
#include "search/search_thread.h"

namespace {

// Ordering keys, largest first: the hash move, promotions (queen first), captures
// by gain, the counter move, the two killers, then the history counters scaled
// below the killers. A piece moved or traded down onto a square an enemy pawn
// attacks goes last.
constexpr uint32_t KEY_HASH_MOVE = 65535;
constexpr uint32_t KEY_PROMOTION = 65530;  // minus the kind field: 4 for a queen .. 7 for a knight
constexpr uint32_t KEY_CAPTURE = 65520;    // plus the gain in pawns
constexpr uint32_t KEY_PAWN_ATTACKED = 0;
constexpr int HISTORY_KEY_BITS = 15;        // history counters are shifted to fit below the killers
constexpr int PAWN_THREAT_MIN_VALUE = 512;  // a pawn attack matters to anything worth more than a pawn
constexpr uint32_t NO_COUNTER_MOVE = 0xFFFFFFFFu;

// True when `to` is attacked by a pawn of the side other than Side.
template <int Side>
inline bool enemyPawnAttacks(const SearchBoard& b, int to) {
  if (Side == WHITE) {
    if (to > 55) return false;
    if (fileOf(to) != 0) {
      const int e = b.board[to + 7];
      if (e != EMPTY && b.pieceKind[e] == BLACK_PAWN) return true;
    }
    if (fileOf(to) != 7) {
      const int e = b.board[to + 9];
      if (e != EMPTY && b.pieceKind[e] == BLACK_PAWN) return true;
    }
  } else {
    if (to < 8) return false;
    if (fileOf(to) != 7) {
      const int e = b.board[to - 7];
      if (e != EMPTY && b.pieceKind[e] == WHITE_PAWN) return true;
    }
    if (fileOf(to) != 0) {
      const int e = b.board[to - 9];
      if (e != EMPTY && b.pieceKind[e] == WHITE_PAWN) return true;
    }
  }
  return false;
}

}  // namespace

template <int Side>
void orderMoves(SearchThread& t, Move* list, Move hashMove, Move entryMove, const NodeRecord& record) {
  OrderingTables& ordering = t.ordering;
  int shift = 0;
  for (uint32_t rest = ordering.historyMax[Side] >> HISTORY_KEY_BITS; rest != 0; rest >>= 1) ++shift;
  ordering.historyShift = shift;
  const int ply = record.searchPly;
  const uint32_t counter =
      entryMove != 0 ? ordering.counterMoveTable[Side][entryMove & MOVE_SQUARES_MASK] : NO_COUNTER_MOVE;
  const uint32_t killers = ordering.killerTable[Side][ply < KILLER_PLIES ? ply : KILLER_PLIES - 1];
  const uint32_t killerLow = moveCode(killers), killerHigh = moveKey(killers);
  const SearchBoard& b = t.board;
  const uint32_t* history = ordering.historyTable[Side];
  const bool selective = t.state.selective;
  const int16_t* follow = selective ? followRow(ordering, b, Side, entryMove) : nullptr;
  for (Move* e = list; *e != 0; ++e) {
    const Move m = *e;
    uint32_t key;
    if (m == hashMove) {
      key = KEY_HASH_MOVE;
    } else if (m & MOVE_PROMOTION_BIT) {
      key = KEY_PROMOTION - (m >> MOVE_KIND_SHIFT);
    } else {
      const int to = moveTo(m);
      const int victim = b.board[to];
      const int attacker = b.board[moveFrom(m)];
      // A Chess960 king may castle onto its own rook's square: no capture.
      if (victim != EMPTY && !isCastlingMove(m)) {
        const int gain = (b.pieceValue[victim] - b.pieceValue[attacker]) / PAWN_VALUE;
        // The selective style sends every capture that loses by exchange to the end.
        const bool losing = gain < 0 && (selective ? staticExchange<Side>(b, m) < 0 : enemyPawnAttacks<Side>(b, to));
        key = losing ? KEY_PAWN_ATTACKED : uint16_t(KEY_CAPTURE + gain);
      } else if (b.pieceValue[attacker] > PAWN_THREAT_MIN_VALUE && b.pieceKind[attacker] <= KNIGHT &&
                 enemyPawnAttacks<Side>(b, to)) {
        key = KEY_PAWN_ATTACKED;
      } else if (m == counter) {
        key = KEY_COUNTER_MOVE;
      } else if (m == killerLow) {
        key = KEY_KILLER;
      } else if (m == killerHigh) {
        key = KEY_OLDER_KILLER;
      } else {
        key = history[m & MOVE_SQUARES_MASK] >> shift;
        // The selective style weighs the follow-up history equally.
        if (follow) key = (key + uint32_t(follow[followColumn(b, m)] + FOLLOW_MAX)) / 2;
      }
    }
    *e = withKey(m, key);
  }
}

template void orderMoves<WHITE>(SearchThread&, Move*, Move, Move, const NodeRecord&);
template void orderMoves<BLACK>(SearchThread&, Move*, Move, Move, const NodeRecord&);
