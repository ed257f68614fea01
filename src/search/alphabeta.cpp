#include "search/alphabeta.h"

#include <algorithm>
#include <cmath>
#include <csetjmp>

#include "board/engine_state.h"
#include "egtb/probe.h"
#include "search/evaluate_node.h"
#include "search/exchange.h"
#include "search/line_repetition.h"
#include "search/make.h"
#include "search/ordering.h"
#include "search/pv.h"
#include "search/quiescence.h"
#include "search/search_thread.h"
#include "search/ttable.h"

namespace {

constexpr int FULL_EXTENSION = PLY;
constexpr int PART_EXTENSION = 3 * PLY / 4;  // recapture and mate threat
constexpr int FORK_MAX_PHASE = 2;            // pawn forks extend in this phase and below
constexpr int PIECE_SLOTS = 8;               // a side's first eight slots hold its pieces
constexpr int FUTILITY_MARGIN = 4400;        // a queen
constexpr int FUTILITY_REDUCTION = PLY;
constexpr int REPETITION_MIN_CLOCK = 3;  // fewer reversible plies cannot repeat a position
constexpr int FIFTY_MOVE_PLIES = 100;
constexpr int TABLEBASE_MAX_MEN = 3;  // men besides the kings
constexpr int TABLEBASE_ANY_PLY = 3;  // up to this ply every node probes, deeper only after a capture or promotion
constexpr int NULL_REDUCTION = 4 * PLY;
constexpr int IID_MIN_DEPTH = 3 * PLY;
constexpr int IID_REDUCTION = 2 * PLY;

// ---- The selective style's steps; the classic search uses none of them. ----
constexpr int NO_EVAL = -SCORE_INFINITE;  // no static evaluation (the side to move is in check)
// Late-move reductions: a table by depth and move number, in plies.
constexpr int LMR_MIN_DEPTH = 3 * PLY;  // nodes this deep reduce their late quiet moves
constexpr int LMR_MIN_MOVES = 2;        // moves searched first at full depth (3 at PV nodes)
constexpr int LMR_PV_MIN_MOVES = 3;
constexpr int LMR_TABLE_SIZE = 64;
constexpr double LMR_BASE = 0.75;
constexpr double LMR_DIVISOR = 2.25;
// History keys above a quarter of the top (with a neutral follow-up history) reduce less.
constexpr uint32_t HISTORY_GOOD_KEY = ((1u << 13) + FOLLOW_MAX) / 2;
// Late-move pruning: quiet moves beyond (LMP_BASE + plies^2) / 2 are dropped (the full count
// when the evaluation is improving).
constexpr int LMP_MAX_PLIES = 8;
constexpr int LMP_BASE = 3;
// Futility pruning: quiet moves of a node whose evaluation plus this margin stays at or below
// the best score are dropped.
constexpr int FUTILITY_MAX_PLIES = 8;
constexpr int FUTILITY_BASE = PAWN_VALUE / 4 * 3;
constexpr int FUTILITY_PER_PLY = PAWN_VALUE / 4 * 3;

// Reverse futility: a non-PV node this shallow whose evaluation beats beta by the margin a
// ply (one ply less when improving) returns its evaluation.
constexpr int RFP_MAX_PLIES = 8;
constexpr int RFP_MARGIN = PAWN_VALUE * 4 / 5;
// Razoring: a node of one ply whose evaluation stays this far below alpha is left to the
// capture search.
constexpr int RAZOR_MARGIN = PAWN_VALUE * 3;
// Null move: reduced by NULL_BASE plies, one more every NULL_DEPTH_STEP plies of depth and
// one more for each NULL_EVAL_STEP the evaluation beats beta by (at most NULL_EVAL_MAX);
// from NULL_VERIFY_PLIES on, a cut-off is verified by a reduced search without null move.
constexpr int NULL_BASE = 3;
constexpr int NULL_DEPTH_STEP = 4;
constexpr int NULL_EVAL_STEP = PAWN_VALUE * 2;
constexpr int NULL_EVAL_MAX = 3;
constexpr int NULL_VERIFY_PLIES = 12;

// Exchange pruning: at non-PV nodes this shallow, a capture that loses more than the margin a
// ply by exchange is dropped.
constexpr int SEE_PRUNE_PLIES = 6;
constexpr int SEE_CAPTURE_MARGIN = PAWN_VALUE;
// Singular extension: at a node this deep whose table move has a lower bound at most
// SINGULAR_DEPTH_GAP plies shallower, the other moves are searched to half the depth against
// the table score less the margin a ply; when all fail, the table move is searched a ply deeper.
constexpr int SINGULAR_MIN_PLIES = 8;
constexpr int SINGULAR_DEPTH_GAP = 3;
constexpr int SINGULAR_MARGIN = PAWN_VALUE / 50;
// History malus: a quiet cut-off lowers the history of the quiet moves searched before it.
constexpr int MALUS_MOVES = 32;
// Follow-up history: a cut-off moves its counter by this much a ply squared, at most the cap.
constexpr int FOLLOW_BONUS_PER_PLY2 = 16;
constexpr int FOLLOW_BONUS_MAX = 2048;

struct ReductionTable {
  int8_t plies[LMR_TABLE_SIZE][LMR_TABLE_SIZE];
};

const ReductionTable reductions = [] {
  ReductionTable t{};
  for (int d = 1; d < LMR_TABLE_SIZE; ++d)
    for (int m = 1; m < LMR_TABLE_SIZE; ++m) t.plies[d][m] = int8_t(LMR_BASE + std::log(d) * std::log(m) / LMR_DIVISOR);
  return t;
}();

inline int lateMoveReduction(int plies, int moveNumber) {
  return reductions.plies[plies < LMR_TABLE_SIZE ? plies : LMR_TABLE_SIZE - 1]
                         [moveNumber < LMR_TABLE_SIZE ? moveNumber : LMR_TABLE_SIZE - 1];
}

inline int lateMoveCount(int plies, bool improving) { return (LMP_BASE + plies * plies) / (improving ? 1 : 2); }

// Draw score from the view of Side.
template <int Side>
inline int drawFor(const SearchState& state) {
  return state.rootSide == Side ? state.drawScore : -state.drawScore;
}

}  // namespace

// True when a pawn of Side on `to` (not on the a- or h-file) attacks two pieces
// of the other side other than pawns.
template <int Side>
inline bool pawnForks(const SearchBoard& board, int to) {
  constexpr int Other = 1 - Side;
  if (fileOf(to) == 0 || fileOf(to) == 7) return false;
  const int ahead = to + sideConstants[Side].pawnDir;
  const int a = ahead - 1, b = ahead + 1;
  if (a < 0 || b > 63) return false;
  const int first = sideConstants[Other].firstSlot;
  const int ea = board.board[a], eb = board.board[b];
  return ea >= first && ea < first + PIECE_SLOTS && eb >= first && eb < first + PIECE_SLOTS;
}

// A move that neither captures nor promotes (castling included).
inline bool isQuietMove(const SearchBoard& b, Move m) {
  return b.board[moveTo(m)] == EMPTY && !isPromotion(m) && moveKind(m) != MOVE_EN_PASSANT;
}

// Searches the node again from its entry (internal deepening, null-move verification): the
// entry move is taken back so that the re-entry plays it itself, and played again afterwards
// on the search board for the rest of this node.
template <int Side>
int searchNodeAgain(SearchThread& t, Move move, int captured, int flags, int depth, int alpha, int beta,
                    const NodeRecord* parent) {
  constexpr int Other = 1 - Side;
  if (move != 0) takeBackMove<Other>(t.board, move, captured);
  const int v = searchNode<Side>(t, move, flags, depth, alpha, beta, parent);
  if (move != 0) {
    // The re-entry noted the move's features at this ply again: the replay need not.
    NodeRecord scratch = *parent;
    playMove<Other>(t.board, move, scratch);
  }
  return v;
}

template <int Side>
int searchNode(SearchThread& t, Move move, int flags, int depth, int alpha, int beta, const NodeRecord* parent) {
  constexpr int Other = 1 - Side;
  const SideConstants& them = sideConstants[Other];

  // Clock and stop.
  pollClockWhenDue(t);
  if (engineState.stopRequest.load(std::memory_order_relaxed)) longjmp(t.state.abortJump, 1);

  // Own record; the entry move, its network features noted at this node's ply (none for a
  // null move: the accumulator is the parent's).
  if constexpr (CHECK_SEARCH_BOARD) requireSearchBoardConsistent(t.board, *parent, "node entry");
  NodeRecord rec = *parent;
  countNode(t);
  int captured = EMPTY;
  move = moveCode(move);
  const int p = parent->searchPly + 1;
  nnue::NetworkPly& networkPly = t.network[p];
  networkPly.computed = false;
  networkPly.delta.added = networkPly.delta.removed = 0;
  if (move != 0) captured = playMove<Other>(t.board, move, rec, searchmake::FeatureNotes{&networkPly.delta});
  // A node that may search full width probes the table a little later.
  if (depth >= 0) __builtin_prefetch(&tableEntry(rec.hashIndex, Side));

  int result;
  if (p > t.state.selDepth) t.state.selDepth = p;
  const int depthArgument = depth;
  int inCheck = 0;
  RepetitionEntry* rep = nullptr;
  // The internal-deepening re-entry of a node finds its own claim in the
  // repetition table: it neither tests, claims nor frees. Its children do.
  const bool tracksLine = !(flags & (NULL_FLAG | IID_FLAG));
  const int lateMove = flags & PRUNE_FLAG;
  const bool verifying = (flags & VERIFY_FLAG) != 0;
  const bool excluding = (flags & EXCLUDE_FLAG) != 0;
  const int reducedBy = (flags >> REDUCTION_SHIFT) & REDUCTION_FIELD;
  flags &= ~(IID_FLAG | PRUNE_FLAG | VERIFY_FLAG | EXCLUDE_FLAG | (REDUCTION_FIELD << REDUCTION_SHIFT));
  Move list[MOVE_LIST_SIZE];

  // Legality of the entry move.
  if (move != 0 && (flags & LEGALITY_FLAG) && moveLeftKingAttacked<Other>(t.board, move)) {
    result = SCORE_ILLEGAL;
    goto takeBack;
  }

  // The line below this node is empty until a child improves it.
  t.pv.chain[p - 1]->move = move;
  if (t.pv.chain[p - 1]->next) t.pv.chain[p - 1]->next->move = 0;

  // Check.
  if (move != 0 && depth >= 0) inCheck = checkingSlot(t.board, Other);

  // Selective step 1, late moves at the child: a move its parent dropped is skipped unless it
  // gives check (the parent sees no gain); a reduced move that checks gets its depth back.
  if (lateMove || reducedBy) {
    if (lateMove && !inCheck) {
      result = beta;
      goto takeBack;
    }
    if (inCheck) depth += reducedBy * PLY;
  }

  // Extensions and the futility reduction.
  if (depth >= 0 && p <= t.state.maxExtensionPly) {
    const int to = moveTo(move);
    const int mover = move != 0 ? t.board.board[to] : EMPTY;
    const bool moverIsPawn = mover != EMPTY && t.board.pieceKind[mover] == them.pawnKind;
    if (inCheck) {
      depth += FULL_EXTENSION;
    } else if (moverIsPawn && rankOf(to) == them.seventhRank) {
      depth += FULL_EXTENSION;
    } else if (moverIsPawn && rec.phase <= FORK_MAX_PHASE && pawnForks<Other>(t.board, to)) {
      depth += FULL_EXTENSION;
    } else if (captured != EMPTY && lastMoveCaptured(parent->lastMove) != EMPTY &&
               to == moveTo(uint32_t(parent->lastMove)) &&
               t.board.pieceValue[captured] / PAWN_VALUE ==
                   t.board.pieceValue[lastMoveCaptured(parent->lastMove)] / PAWN_VALUE) {
      depth += PART_EXTENSION;
    }
    const int material = Side == WHITE ? rec.materialBalance : -rec.materialBalance;
    if (alpha < SCORE_MATE_BOUND && captured == EMPTY && material + FUTILITY_MARGIN < alpha &&
        !(flags & REDUCED_FLAG)) {
      depth -= FUTILITY_REDUCTION;
      flags |= REDUCED_FLAG;
    }
  }

  // What the children see.
  rec.searchPly = p;
  rec.lastMove = lastMoveWord(move, captured);

  // Horizon.
  if (depth < PLY) {
    result = quiesce<Side>(t, alpha, beta, depth, p, rec, move);
    goto takeBack;
  }

  {
    // Full-width node.
    Move hashMove = 0;
    bool nullAllowed = !verifying;
    const bool selective = t.state.selective;
    const int entryAlpha = alpha;
    const uint64_t lock = recordLock(rec);

    // The move clock: every node but a null move's counts its entry move, the
    // internal-deepening re-entry too, so that its children see the node's clock.
    if (!(flags & NULL_FLAG)) {
      const bool irreversible = captured != EMPTY || moveKind(move) != MOVE_NORMAL ||
                                (move != 0 && t.board.pieceKind[t.board.board[moveTo(move)]] > KNIGHT);
      rec.halfmoveClock = irreversible ? 0 : rec.halfmoveClock + 1;
    }

    // Repetition and fifty moves.
    if (tracksLine) {
      rep = &t.repetition.entry[((uint32_t(rec.hashIndex) & ~1u) | Side) & REPETITION_MASK];
      if (rec.halfmoveClock > REPETITION_MIN_CLOCK && rep->count != 0 && rep->lockLow == uint32_t(lock) &&
          rep->lockHigh == uint32_t(lock >> 32)) {
        result = drawFor<Side>(t.state) - rep->count;
        goto leave;
      }
      if (rec.halfmoveClock == FIFTY_MOVE_PLIES) {
        result = drawFor<Side>(t.state);
        goto leave;
      }
      if (rep->ply >= p) {
        rep->lockLow = uint32_t(lock);
        rep->lockHigh = uint32_t(lock >> 32);
        rep->count = 1;
        rep->ply = uint8_t(p);
      }
    }

    // Transposition table. A singular-move test leaves the entry alone: it stores into a
    // scratch entry and takes no cut-off from the table.
    HashEntry scratchEntry{};
    HashEntry& entry = excluding ? scratchEntry : tableEntry(rec.hashIndex, Side);
    const HashEntry found = loadEntry(tableEntry(rec.hashIndex, Side));
    const Move excludedMove = excluding ? t.state.excludedMove[p] : 0;
    if (excluding) {
      // The left-out move stands in as the table move: ordered first and passed over, it also
      // keeps internal deepening (which would write the table) out of the test.
      hashMove = excludedMove;
    } else if (entryBound(found) != BOUND_EMPTY && entryLockMatches(found, lock)) {
      hashMove = found.move;
      // The selective style takes a result of any earlier search; the classic one only of this
      // search and the last.
      if (entryDepth(found) >= depth / PLY && (selective || entryAgeCurrent(found))) {
        const int score = found.score;
        switch (entryBound(found)) {
          case BOUND_EXACT: result = scoreFromEntry(found, p); goto leave;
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
          default: break;
        }
      }
    }

    // Tablebases.
    if (p < searchDisplay.iterationDepth.load(std::memory_order_relaxed) &&
        rec.pieceCount[0] + rec.pieceCount[1] + rec.pawnCount[0] + rec.pawnCount[1] <= TABLEBASE_MAX_MEN &&
        (p <= TABLEBASE_ANY_PLY || captured != EMPTY || isPromotion(move))) {
      if (countTablebaseMaterial(t.tablebase, t.board.pieceSquare, t.board.pieceKind) == 0) {
        result = drawFor<Side>(t.state);
        goto leave;
      }
      fillTablebasePieces(t.tablebase, t.board.pieceSquare, t.board.pieceKind);
      const int m = probeTablebase(t.tablebase, Side, -1);
      if (m != TB_NO_VALUE) {
        searchDisplay.tablebaseHits.fetch_add(1, std::memory_order_relaxed);
        result = tablebaseResult(m, p, drawFor<Side>(t.state));
        storeEntry(entry, lock, result, 0, BOUND_EXACT, depth / PLY, p);
        goto leave;
      }
    }

    int plies = depth / PLY;
    // Selective step 2: the static evaluation, and whether it improved on the side's last node
    // (the margins below loosen when it did).
    const bool pvNode = (flags & PV_FLAG) != 0;
    int staticEval = NO_EVAL;
    bool improving = false;
    if (selective) {
      if (!inCheck) staticEval = evaluateNode<Side>(t, rec, p);
      t.state.staticEval[p] = staticEval;
      improving = staticEval != NO_EVAL &&
                  (p < 2 || t.state.staticEval[p - 2] == NO_EVAL || staticEval > t.state.staticEval[p - 2]);
    }

    // Selective step 3, reverse futility pruning: an evaluation this far above beta near the
    // leaves would need a deep refutation that the shallow search would not find anyway.
    if (selective && !pvNode && !inCheck && !excluding && plies <= RFP_MAX_PLIES && beta > -SCORE_MATE_BOUND &&
        staticEval < SCORE_MATE_BOUND && staticEval - RFP_MARGIN * (plies - (improving ? 1 : 0)) >= beta) {
      result = staticEval;
      goto leave;
    }

    // Selective step 4, razoring: a last-ply node this far below alpha needs a capture to
    // recover; the capture search decides.
    if (selective && !pvNode && !inCheck && !excluding && plies == 1 && staticEval + RAZOR_MARGIN <= alpha) {
      result = quiesce<Side>(t, alpha, beta, 0, p, rec, move);
      goto leave;
    }

    // Null move. Selective step 5: reduced more with depth and with the evaluation's margin
    // over beta, tried only when the evaluation reaches beta, verified from NULL_VERIFY_PLIES.
    if (nullMoveAllowed(nullAllowed, inCheck != 0, depth, move, rec.pieceCount[Side], p, beta) &&
        (!selective || staticEval >= beta)) {
      int nullReduction = NULL_REDUCTION;
      if (selective) {
        const int margin = (staticEval - beta) / NULL_EVAL_STEP;
        nullReduction = (1 + NULL_BASE + plies / NULL_DEPTH_STEP + (margin < NULL_EVAL_MAX ? margin : NULL_EVAL_MAX)) * PLY;
      }
      const int v = -searchNode<Other>(t, 0, (flags & NULL_INHERITED_FLAGS) | NULL_FLAG, depth - nullReduction, -beta,
                                       1 - beta, &rec);
      bool cut = v >= beta;
      // Null-move verification against zugzwang: the node itself, reduced, without null move.
      if (cut && selective && plies >= NULL_VERIFY_PLIES) {
        const int w = searchNodeAgain<Side>(t, move, captured, flags | IID_FLAG | VERIFY_FLAG,
                                            depthArgument - nullReduction + PLY, beta - 1, beta, parent);
        cut = w >= beta;
      }
      if (cut) {
        storeEntry(entry, lock, v, hashMove, BOUND_LOWER, depth / PLY, p);
        result = v;
        goto leave;
      }
      if (v < -SCORE_MATE_BOUND && !(flags & NULL_FLAG) && p <= t.state.maxExtensionPly) depth += PART_EXTENSION;
    }

    // Moves.
    plies = depth / PLY;
    listSearchMoves<Side>(t.board, list, move, rec.castling);

    // Deepest ply.
    if (p == MAX_PLY) {
      result = evaluateNode<Side>(t, rec, p);
      goto leave;
    }

    // Internal iterative deepening.
    if (hashMove == 0 && !(flags & NULL_FLAG) && depthArgument >= IID_MIN_DEPTH && (flags & PV_FLAG)) {
      searchNodeAgain<Side>(t, move, captured, flags | IID_FLAG, depthArgument - IID_REDUCTION, alpha, beta, parent);
      hashMove = loadEntry(entry).move;
    }

    // Selective step 6, singular extension: a table move that alone holds the node's score
    // is searched a ply deeper.
    bool singular = false;
    if (selective && !excluding && hashMove != 0 && plies >= SINGULAR_MIN_PLIES && p <= t.state.maxExtensionPly &&
        (entryBound(found) == BOUND_LOWER || entryBound(found) == BOUND_EXACT) && entryLockMatches(found, lock) &&
        found.move == hashMove && entryDepth(found) >= plies - SINGULAR_DEPTH_GAP) {
      const int ttScore = scoreFromEntry(found, p);
      if (ttScore > -SCORE_MATE_BOUND && ttScore < SCORE_MATE_BOUND) {
        const int singularBeta = ttScore - SINGULAR_MARGIN * plies;
        t.state.excludedMove[p] = hashMove;
        const int v = searchNodeAgain<Side>(t, move, captured, flags | IID_FLAG | VERIFY_FLAG | EXCLUDE_FLAG,
                                            depthArgument - plies / 2 * PLY, singularBeta - 1, singularBeta, parent);
        singular = v < singularBeta;
      }
    }

    // The move loop.
    orderMoves<Side>(t, list, hashMove, move, rec);
    const int childDepth = depth - PLY;
    int best = alpha;
    Move bestMove = 0, lastMove = 0;
    int searched = 0, quietsTried = 0;
    Move quietsSearched[MALUS_MOVES];
    int quietsSearchedCount = 0;
    const int childBase = flags & INHERITED_FLAGS;
    // Selective steps 7-9: late moves may be dropped at non-PV nodes or reduced.
    const bool prunes = selective && !pvNode && !inCheck;
    const int lateCount = lateMoveCount(plies, improving);
    for (int i = 0; list[i] != 0; ++i) {
      const Move picked = pickMove(list, i);
      const Move m = moveCode(picked);
      if (m == excludedMove) continue;
      const int childFlags = childBase | (searched == 0 && (flags & PV_FLAG) ? PV_FLAG : 0);
      int lateFlags = 0, reduction = 0;
      const bool quiet = isQuietMove(t.board, m);
      if (prunes && searched > 0 && !quiet && plies <= SEE_PRUNE_PLIES && best > -SCORE_MATE_BOUND && !isPromotion(m) &&
          staticExchange<Side>(t.board, m) < -SEE_CAPTURE_MARGIN * plies) {
        // Step 7, exchange pruning: a capture that loses clearly by exchange near the leaves.
        lateFlags = PRUNE_FLAG;
      } else if (selective && searched > 0 && quiet) {
        ++quietsTried;
        // Step 8, late-move and futility pruning: quiet moves past the count a depth allows,
        // or with an evaluation too far below the best score to catch up.
        if (prunes && best > -SCORE_MATE_BOUND &&
            ((plies <= LMP_MAX_PLIES && quietsTried > lateCount) ||
             (plies <= FUTILITY_MAX_PLIES && staticEval + FUTILITY_BASE + FUTILITY_PER_PLY * plies <= best))) {
          lateFlags = PRUNE_FLAG;
        } else if (depth >= LMR_MIN_DEPTH && !inCheck && searched >= (pvNode ? LMR_PV_MIN_MOVES : LMR_MIN_MOVES)) {
          // Step 9, late-move reduction: by depth and move number, less at PV nodes and for the
          // moves the ordering rates, more when the evaluation is not improving.
          const uint32_t key = moveKey(picked);
          int r = lateMoveReduction(plies, searched);
          if (pvNode) --r;
          if (key >= KEY_OLDER_KILLER || key >= HISTORY_GOOD_KEY) --r;
          if (!improving) ++r;
          r = r < 0 ? 0 : r > plies - 2 ? plies - 2 : r;
          reduction = r * PLY;
          lateFlags = r << REDUCTION_SHIFT;
        }
      }
      const int extension = singular && m == hashMove ? PLY : 0;
      int v = -searchNode<Other>(t, m, childFlags | LEGALITY_FLAG | lateFlags, childDepth + extension - reduction,
                                 searched == 0 ? -beta : -best - 1, -best, &rec);
      if (v == -SCORE_ILLEGAL) continue;
      // A reduced move that beats the best score is searched again at full depth.
      if (reduction > 0 && v > best) v = -searchNode<Other>(t, m, childFlags, childDepth, -best - 1, -best, &rec);
      if (searched > 0 && v > best && v < beta)
        v = -searchNode<Other>(t, m, childFlags | (selective ? PV_FLAG : 0), childDepth + extension, -beta, -best,
                               &rec);
      ++searched;
      lastMove = m;
      if (v > best) {
        if (v >= beta) {
          updateCutoff(t.ordering, Side, m, move, p, plies);
          // Selective step 10, history malus and follow-up history: the quiet moves that failed to cut
          // off rank lower, after this entry move too; the one that cut off ranks higher after it.
          if (selective && quiet) {
            int16_t* row = followRow(t.ordering, t.board, Side, move);
            const int bonus = std::min(plies * plies * FOLLOW_BONUS_PER_PLY2, FOLLOW_BONUS_MAX);
            if (row) updateFollow(t.board, row, m, bonus);
            for (int q = 0; q < quietsSearchedCount; ++q) {
              penalizeHistory(t.ordering, Side, quietsSearched[q], plies);
              if (row) updateFollow(t.board, row, quietsSearched[q], -bonus);
            }
          }
          storeEntry(entry, lock, v, m, BOUND_LOWER, depth / PLY, p);
          result = v;
          goto leave;
        }
        best = v;
        bestMove = m;
        adoptChildLine(t.pv, p);
      }
      if (selective && quiet && lateFlags != PRUNE_FLAG && quietsSearchedCount < MALUS_MOVES)
        quietsSearched[quietsSearchedCount++] = m;
    }

    // One-reply extension.
    if (inCheck && searched == 1 && best == entryAlpha) {
      const int v = -searchNode<Other>(t, lastMove, flags & INHERITED_FLAGS, depth, -beta, -best, &rec);
      if (v >= beta) {
        storeEntry(entry, lock, v, lastMove, BOUND_LOWER, depth / PLY, p);
        result = v;
        goto leave;
      }
      if (v > best) {
        best = v;
        bestMove = lastMove;
        adoptChildLine(t.pv, p);
      }
    }

    // A singular-move test with no other move fails low.
    if (excluding && searched == 0) {
      result = entryAlpha;
      goto leave;
    }

    // Mate and stalemate.
    if (searched == 0) {
      result = inCheck ? matedIn(p) : drawFor<Side>(t.state);
      storeEntry(entry, lock, result, 0, BOUND_EXACT, depth / PLY, p);
      goto leave;
    }

    if (best == entryAlpha) {
      // A node that failed low has no best move of its own: the selective style keeps the move it
      // had, still the best guess for the next visit.
      storeEntry(entry, lock, best, selective ? hashMove : 0, BOUND_UPPER, depth / PLY, p);
    } else {
      storeEntry(entry, lock, best, bestMove, BOUND_EXACT, depth / PLY, p);
      updateHistory(t.ordering, Side, bestMove, plies);
    }
    result = best;
  }

leave:
  // Free the line's claim.
  if (rep && rep->ply >= p && rep->ply != REPETITION_FREE_PLY) {
    rep->count = 0;
    rep->ply = REPETITION_FREE_PLY;
  }

takeBack:
  if (move != 0) takeBackMove<Other>(t.board, move, captured);
  if constexpr (CHECK_SEARCH_BOARD) requireSearchBoardConsistent(t.board, *parent, "take-back");
  return result;
}

template int searchNode<WHITE>(SearchThread&, Move, int, int, int, int, const NodeRecord*);
template int searchNode<BLACK>(SearchThread&, Move, int, int, int, int, const NodeRecord*);
