#include "search/alphabeta.h"

#include <csetjmp>

#include "board/engine_state.h"
#include "egtb/probe.h"
#include "eval/evaluate.h"
#include "search/driver.h"
#include "search/line_repetition.h"
#include "search/make.h"
#include "search/ordering.h"
#include "search/pv.h"
#include "search/ttable.h"

namespace {

// Draw score from the view of S.
template <int S>
inline int drawFor() {
  return searchRootSide == S ? searchDrawScore : -searchDrawScore;
}

inline uint64_t recordLock(const NodeRecord& r) {
  return uint64_t(uint32_t(r.hashLock[0])) | uint64_t(uint32_t(r.hashLock[1])) << 32;
}

// Largest key (unsigned high half) from position i on, first among equals, swapped to i.
inline Move pickMove(Move* list, int i) {
  int best = i;
  for (int k = i + 1; list[k] != 0; ++k)
    if (moveKey(list[k]) > moveKey(list[best])) best = k;
  const Move m = list[best];
  list[best] = list[i];
  list[i] = m;
  return m;
}

}  // namespace

// True when a pawn of O on `to` (not on the a- or h-file) attacks two pieces of
// the other side other than pawns.
template <int O>
inline bool pawnForks(int to) {
  if (fileOf(to) == 0 || fileOf(to) == 7) return false;
  const int a = O == WHITE ? to + 7 : to - 9, b = O == WHITE ? to + 9 : to - 7;
  if (a < 0 || b > 63) return false;
  const int first = sideConstants[1 - O].firstSlot;
  const int ea = searchBoard.board[a], eb = searchBoard.board[b];
  return ea >= first && ea < first + 8 && eb >= first && eb < first + 8;
}

#include "search/quiescence.h"

template <int S>
int searchNode(Move move, int flags, int depth, int alpha, int beta, const NodeRecord* parent) {
  constexpr int O = 1 - S;
  const SideConstants& them = sideConstants[O];

  // Clock and stop.
  if (nodeCount.load(std::memory_order_relaxed) % 50000 == 0) pollClock();
  if (engineState.stopRequest.load(std::memory_order_relaxed)) longjmp(abortJump, 1);

  // Own record; the entry move.
  NodeRecord rec = *parent;
  countNode();
  int captured = EMPTY;
  move = moveCode(move);
  if (move != 0) captured = playMove<O>(move, rec);
  // A node that may search full width probes the table a little later.
  if (depth >= 0) __builtin_prefetch(&tableEntry(rec.hashIndex, S));

  int result;
  const int p = parent->searchPly + 1;
  const int depthArgument = depth;
  int inCheck = 0;
  RepetitionEntry* rep = nullptr;
  // The internal-deepening re-entry of a node finds its own claim in the
  // repetition table: it neither tests, claims nor frees. Its children do.
  const bool tracksLine = !(flags & (NULL_FLAG | IID_FLAG));
  flags &= ~IID_FLAG;
  Move list[MOVE_LIST_SIZE];

  // Legality of the entry move.
  if (move != 0 && (flags & LEGALITY_FLAG) && moveLeftKingAttacked<O>(move)) {
    result = SCORE_ILLEGAL;
    goto takeBack;
  }

  // The line below this node is empty until a child improves it.
  pvChains[p - 1]->move = move;
  if (pvChains[p - 1]->next) pvChains[p - 1]->next->move = 0;

  // Check.
  if (move != 0 && depth >= 0) inCheck = checkingSlot(O);

  // Extensions and the futility reduction.
  if (depth >= 0 && p <= maxExtensionPly) {
    const int to = moveTo(move);
    const int mover = move != 0 ? searchBoard.board[to] : EMPTY;
    const bool moverIsPawn = mover != EMPTY && searchBoard.pieceKind[mover] == them.pawnKind;
    if (inCheck) {
      depth += 256;
    } else if (moverIsPawn && rankOf(to) == (O == WHITE ? 6 : 1)) {
      depth += 256;
    } else if (moverIsPawn && rec.phase <= 2 && pawnForks<O>(to)) {
      depth += 256;
    } else if (captured != EMPTY && lastMoveCaptured(parent->lastMove) != EMPTY &&
               to == moveTo(uint32_t(parent->lastMove)) &&
               searchBoard.pieceValue[captured] / 400 ==
                   searchBoard.pieceValue[lastMoveCaptured(parent->lastMove)] / 400) {
      depth += 192;
    }
    const int material = S == WHITE ? rec.materialBalance : -rec.materialBalance;
    if (alpha < SCORE_MATE_BOUND && captured == EMPTY && material + 4400 < alpha && !(flags & REDUCED_FLAG)) {
      depth -= 256;
      flags |= REDUCED_FLAG;
    }
  }

  // What the children see.
  rec.searchPly = p;
  rec.lastMove = lastMoveWord(move, captured);

  // Horizon.
  if (depth < 256) {
    result = quiesce<S>(alpha, beta, depth, p, rec, move);
    goto takeBack;
  }

  {
    // Full-width node.
    Move hashMove = 0;
    bool nullAllowed = true;
    const int entryAlpha = alpha;
    const uint64_t lock = recordLock(rec);

    // Repetition and fifty moves.
    if (tracksLine) {
      rep = &searchRepetition.entry[((uint32_t(rec.hashIndex) & ~1u) | S) & REPETITION_MASK];
      const bool irreversible = captured != EMPTY || moveKind(move) != MOVE_NORMAL ||
                                (move != 0 && searchBoard.pieceKind[searchBoard.board[moveTo(move)]] > KNIGHT);
      rec.halfmoveClock = irreversible ? 0 : rec.halfmoveClock + 1;
      if (rec.halfmoveClock > 3 && rep->count != 0 && rep->lockLow == uint32_t(lock) &&
          rep->lockHigh == uint32_t(lock >> 32)) {
        result = drawFor<S>() - rep->count;
        goto leave;
      }
      if (rec.halfmoveClock == 100) {
        result = drawFor<S>();
        goto leave;
      }
      if (rep->ply >= p) {
        rep->lockLow = uint32_t(lock);
        rep->lockHigh = uint32_t(lock >> 32);
        rep->count = 1;
        rep->ply = uint8_t(p);
      }
    }

    // Transposition table.
    HashEntry& entry = tableEntry(rec.hashIndex, S);
    if (entryBound(entry) != BOUND_EMPTY && entryLockMatches(entry, lock)) {
      hashMove = entry.move;
      if (entryDepth(entry) >= depth / 256 && entryAgeCurrent(entry)) {
        const int score = entry.score;
        switch (entryBound(entry)) {
          case BOUND_EXACT:
            result = scoreFromEntry(entry, p);
            goto leave;
          case BOUND_LOWER:
            if (score >= beta) {
              result = score;
              goto leave;
            }
            break;
          case BOUND_UPPER:
            if (score <= alpha) {
              result = score;
              goto leave;
            }
            if (score < beta) nullAllowed = false;
            break;
          default:
            break;
        }
      }
    }

    // Tablebases.
    if (p < iterationDepth.load(std::memory_order_relaxed) &&
        rec.pieceCount[0] + rec.pieceCount[1] + rec.pawnCount[0] + rec.pawnCount[1] <= 3 &&
        (p <= 3 || captured != EMPTY || isPromotion(move))) {
      if (countTablebaseMaterial(searchBoard.pieceSquare, searchBoard.pieceKind) == 0) {
        result = drawFor<S>();
        goto leave;
      }
      fillTablebasePieces(searchBoard.pieceSquare, searchBoard.pieceKind);
      const int m = probeTablebase(S, -1);
      if (m != TB_NO_VALUE) {
        result = tablebaseResult(m, p, drawFor<S>());
        storeEntry(entry, lock, result, 0, BOUND_EXACT, depth / 256, p);
        goto leave;
      }
    }

    // Null move.
    if (nullMoveAllowed(nullAllowed, inCheck != 0, depth, move, rec.pieceCount[S], p, beta)) {
      const int v = -searchNode<O>(0, (flags & 0x1F00) | NULL_FLAG, depth - 1024, -beta, 1 - beta, &rec);
      if (v >= beta) {
        storeEntry(entry, lock, v, hashMove, BOUND_LOWER, depth / 256, p);
        result = v;
        goto leave;
      }
      if (v < -SCORE_MATE_BOUND && !(flags & NULL_FLAG) && p <= maxExtensionPly) depth += 192;
    }

    // Moves.
    listSearchMoves<S>(list, move, rec.castling);

    // Deepest ply.
    if (p == MAX_PLY) {
      result = evaluate(S, rec);
      goto leave;
    }

    // Internal iterative deepening.
    if (hashMove == 0 && !(flags & NULL_FLAG) && depthArgument >= 768 && (flags & PV_FLAG)) {
      if (move != 0) takeBackMove<O>(move, captured);
      searchNode<S>(move, flags | IID_FLAG, depthArgument - 512, alpha, beta, parent);
      if (move != 0) {
        NodeRecord scratch = *parent;
        playMove<O>(move, scratch);
      }
      hashMove = entry.move;
    }

    // The move loop.
    orderMoves<S>(list, hashMove, move, rec);
    const int plies = depth / 256;
    const int childDepth = depth - 256;
    int best = alpha;
    Move bestMove = 0, lastMove = 0;
    int searched = 0;
    const int childBase = flags & INHERITED_FLAGS;
    for (int i = 0; list[i] != 0; ++i) {
      const Move m = moveCode(pickMove(list, i));
      const int childFlags = childBase | (searched == 0 && (flags & PV_FLAG) ? PV_FLAG : 0);
      int v = -searchNode<O>(m, childFlags | LEGALITY_FLAG, childDepth, searched == 0 ? -beta : -best - 1, -best,
                             &rec);
      if (v == -SCORE_ILLEGAL) continue;
      if (searched > 0 && v > best && v < beta) v = -searchNode<O>(m, childFlags, childDepth, -beta, -best, &rec);
      ++searched;
      lastMove = m;
      if (v > best) {
        if (v >= beta) {
          updateCutoff(S, m, move, p, plies);
          storeEntry(entry, lock, v, m, BOUND_LOWER, depth / 256, p);
          result = v;
          goto leave;
        }
        best = v;
        bestMove = m;
        adoptChildLine(p);
      }
    }

    // One-reply extension.
    if (inCheck && searched == 1 && best == entryAlpha) {
      const int v = -searchNode<O>(lastMove, flags & INHERITED_FLAGS, depth, -beta, -best, &rec);
      if (v >= beta) {
        storeEntry(entry, lock, v, lastMove, BOUND_LOWER, depth / 256, p);
        result = v;
        goto leave;
      }
      if (v > best) {
        best = v;
        bestMove = lastMove;
        adoptChildLine(p);
      }
    }

    // Mate and stalemate.
    if (searched == 0) {
      result = inCheck ? matedIn(p) : drawFor<S>();
      storeEntry(entry, lock, result, 0, BOUND_EXACT, depth / 256, p);
      goto leave;
    }

    if (best == entryAlpha) {
      storeEntry(entry, lock, best, 0, BOUND_UPPER, depth / 256, p);
    } else {
      storeEntry(entry, lock, best, bestMove, BOUND_EXACT, depth / 256, p);
      updateHistory(S, bestMove, plies);
    }
    result = best;
  }

leave:
  // Free the line's claim.
  if (rep && rep->ply >= p && rep->ply != 255) {
    rep->count = 0;
    rep->ply = 255;
  }

takeBack:
    if (move != 0) takeBackMove<O>(move, captured);
  return result;
}

template int searchNode<WHITE>(Move, int, int, int, int, const NodeRecord*);
template int searchNode<BLACK>(Move, int, int, int, int, const NodeRecord*);
