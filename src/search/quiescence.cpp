#include "search/quiescence.h"

#include "board/movegen.h"
#include "board/tables.h"
#include "search/evaluate_node.h"
#include "search/exchange.h"
#include "search/ordering.h"
#include "search/pv.h"
#include "search/score.h"
#include "search/search_node.h"
#include "search/search_thread.h"
#include "search/ttable.h"

namespace {

// Stand pat is not even tried when the material alone beats beta by this margin:
// a wide one when only kings and pawns are left.
constexpr int MATERIAL_MARGIN = 1200;
constexpr int BARE_KINGS_MARGIN = 8000;
// Capture keys: the gain in pawns above a base, so that losing captures keep a
// positive key; a promotion to a queen ranks above every capture.
constexpr uint32_t KEY_CAPTURE_BASE = 10;
constexpr uint32_t KEY_PROMOTION = 103;

inline uint32_t captureKey(int victimValue, int attackerValue) {
  return uint32_t((victimValue - attackerValue) / PAWN_VALUE + int(KEY_CAPTURE_BASE));
}

}  // namespace

template <int Side>
int quiesce(SearchThread& t, int alpha, int beta, int depth, int p, NodeRecord& rec, Move entryMove) {
  constexpr int Other = 1 - Side;
  const SideConstants& me = sideConstants[Side];
  const SideConstants& them = sideConstants[Other];
  const SearchBoard& b = t.board;

  // Material cut.
  const int margin = rec.pieceCount[0] == 0 && rec.pieceCount[1] == 0 ? BARE_KINGS_MARGIN : MATERIAL_MARGIN;
  const int material = Side == WHITE ? rec.materialBalance : -rec.materialBalance;
  if (material - margin >= beta) return beta;

  // The selective style looks the position up in the table first and stores what the captures
  // found (a stand-pat cut-off is cheaper to find again than to store), away from mate scores:
  // the capture search proves no mate, and a mate distance found elsewhere keeps it from
  // seeing how far a mate is.
  const bool usesTable = t.state.selective && alpha > -SCORE_MATE_BOUND && beta < SCORE_MATE_BOUND;
  HashEntry* entry = nullptr;
  uint64_t lock = 0;
  if (usesTable) {
    lock = recordLock(rec);
    entry = &tableEntry(rec.hashIndex, Side);
    const HashEntry found = loadEntry(*entry);
    if (entryBound(found) != BOUND_EMPTY && entryLockMatches(found, lock)) {
      const int s = scoreFromEntry(found, p), bound = entryBound(found);
      if (s > -SCORE_MATE_BOUND && s < SCORE_MATE_BOUND &&
          (bound == BOUND_EXACT || (bound == BOUND_LOWER && s >= beta) || (bound == BOUND_UPPER && s <= alpha)))
        return s;
    }
  }

  // Stand pat.
  const int v = evaluateNode<Side>(t, rec, p);
  const int entryAlpha = alpha;
  if (v > alpha) {
    if (v >= beta) return v;
    alpha = v;
  }
  if (p == MAX_PLY) return v;

  // Captures, slots in order; a capturable king means the entry move was illegal.
  Move list[MOVE_LIST_SIZE];
  int n = 0;
  const int enemyBits = them.colourBits;
  for (int i = me.firstSlot; i < me.firstSlot + 16; ++i) {
    const int s = b.pieceSquare[i];
    if (s < 0) continue;
    const int kind = b.pieceKind[i];
    if (kind == me.pawnKind) {
      for (const PawnStep* e = pawnMoveTable[Side][s]; e->target >= 0;) {
        const int t = e->target;
        const int victim = b.board[t];
        if (e->flags & PAWN_PUSH) {
          // Only a push to the last rank is searched; a blocked or quiet push skips its ray.
          if (victim != EMPTY || !(e->flags & PAWN_PROMOTES)) {
            e += e->skip;
            continue;
          }
          list[n++] = withKey(makeMoveWord(s, t, MOVE_PROMOTE_QUEEN), KEY_PROMOTION);
        } else if (victim != EMPTY && colourBits(victim) == enemyBits) {
          if (victim == them.kingSlot) return SCORE_ILLEGAL;
          if (e->flags & PAWN_PROMOTES) list[n++] = withKey(makeMoveWord(s, t, MOVE_PROMOTE_QUEEN), KEY_PROMOTION);
          else list[n++] = withKey(makeMoveWord(s, t), captureKey(b.pieceValue[victim], b.pieceValue[i]));
        }
        ++e;
      }
    } else {
      for (const StepEntry* e = moveTable[kind][s]; e->target >= 0;) {
        const int victim = b.board[e->target];
        if (victim == EMPTY) {
          ++e;
          continue;
        }
        if (colourBits(victim) == enemyBits) {
          if (victim == them.kingSlot) return SCORE_ILLEGAL;
          list[n++] = withKey(makeMoveWord(s, e->target), captureKey(b.pieceValue[victim], b.pieceValue[i]));
        }
        e += e->skip;
      }
    }
  }

  // En passant at the first level only.
  if (depth >= 0 && depth < PLY && entryMove != 0) {
    const int to = moveTo(entryMove), from = moveFrom(entryMove);
    const int piece = b.board[to];
    if (piece != EMPTY && b.pieceKind[piece] == them.pawnKind && rankOf(from) == them.pawnStartRank &&
        to - from == 2 * them.pawnDir) {
      const int f = fileOf(to);
      for (int side = -1; side <= 1; side += 2) {
        if ((side < 0 && f == 0) || (side > 0 && f == 7)) continue;
        const int e = b.board[to + side];
        if (e != EMPTY && colourBits(e) == me.colourBits && b.pieceKind[e] == me.pawnKind)
          list[n++] = withKey(makeMoveWord(to + side, from + them.pawnDir, MOVE_EN_PASSANT), KEY_CAPTURE_BASE);
      }
    }
  }

  // Nothing to capture.
  if (n == 0) return v;
  list[n] = 0;

  // Largest key first; the selective style passes over captures that lose material.
  const bool dropsLosing = t.state.selective;
  Move bestMove = 0;
  for (int i = 0; i < n; ++i) {
    const Move m = moveCode(pickMove(list, i));
    if (dropsLosing && losesMaterial<Side>(t.board, m)) continue;
    const int r = -searchNode<Other>(t, m, 0, depth - PLY, -beta, -alpha, &rec);
    if (r == -SCORE_ILLEGAL) continue;
    if (r > alpha) {
      adoptChildLine(t.pv, p);
      bestMove = m;
      if (r >= beta) {
        if (usesTable) storeEntry(*entry, lock, r, m, BOUND_LOWER, 0, p);
        return r;
      }
      alpha = r;
    }
  }
  if (usesTable) storeEntry(*entry, lock, alpha, bestMove, alpha > entryAlpha ? BOUND_EXACT : BOUND_UPPER, 0, p);
  return alpha;
}

template int quiesce<WHITE>(SearchThread&, int, int, int, int, NodeRecord&, Move);
template int quiesce<BLACK>(SearchThread&, int, int, int, int, NodeRecord&, Move);
