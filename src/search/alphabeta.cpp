#include <algorithm>
#include <cmath>
#include <csetjmp>

#include "board/shared_flags.h"
#include "egtb/probe.h"
#include "search/evaluate_node.h"
#include "search/exchange.h"
#include "search/line_repetition.h"
#include "search/make.h"
#include "search/ordering.h"
#include "search/pv.h"
#include "search/quiescence.h"
#include "search/search_node.h"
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
  // Chess960 castling may land the king on its own rook's square.
  return (b.board[moveTo(m)] == EMPTY || isCastlingMove(m)) && !isPromotion(m) && moveKind(m) != MOVE_EN_PASSANT;
}

// One node's values, shared by its steps: what the parent handed down and what the entry
// made of it. A plain record: the long jump that ends a search leaves it without ado.
struct NodeFrame {
  Move move;                 // the parent's move, played on entry (0 a null move)
  int captured;              // what it captured, EMPTY for nothing
  int flags;                 // the parent's flags but those read at entry
  int depth;                 // left to search, extended or reduced by the steps
  int depthArgument;         // the depth the parent asked for: the node's re-entries start from it
  int alpha, beta;           // the window
  int ply;                   // the parent's ply plus one
  bool inCheck;              // the side to move is in check (found for nodes of depth 0 and more)
  bool tracksLine;           // the node tests and claims the line's repetition table
  bool verifying;            // a null-move verification: no null move here
  bool excluding;            // a singular-move test: the table move is left out
  const NodeRecord* parent;  // the re-entries start from it
  NodeRecord rec;            // the node's own record, handed to its children
};

// The node's steps after its entry, in two parts; defined below the node in the order of its
// steps, inlined into it.
template <int Side>
[[gnu::always_inline]] inline int searchEnteredNode(SearchThread& t, NodeFrame& n, bool lateMove, int reducedBy);
template <int Side>
[[gnu::always_inline]] inline int searchFullWidth(SearchThread& t, NodeFrame& n, RepetitionEntry* claim);

// Searches the node again from its entry (internal deepening, null-move verification, the
// singular test): the parent's move is taken back so that the re-entry plays it itself, and
// played again afterwards on the search board for the rest of this node.
template <int Side>
int searchNodeAgain(SearchThread& t, const NodeFrame& n, int flags, int depth, int alpha, int beta) {
  constexpr int Other = 1 - Side;
  if (n.move != 0) takeBackMove<Other>(t.board, n.move, n.captured);
  const int v = searchNode<Side>(t, n.move, flags, depth, alpha, beta, n.parent);
  if (n.move != 0) {
    // The re-entry noted the move's features at this ply again: the replay need not.
    NodeRecord scratch = *n.parent;
    playMove<Other>(t.board, n.move, scratch);
  }
  return v;
}

}  // namespace

// The node in steps, in the order a node takes them. Steps marked "selective" are taken in
// the selective style only; the classic style takes the others exactly as it always has.
template <int Side>
int searchNode(SearchThread& t, Move parentMove, int flags, int depth, int alpha, int beta, const NodeRecord* parent) {
  constexpr int Other = 1 - Side;

  // Step 1. Clock and stop: the long jump leaves every node of the search at once.
  pollClockWhenDue(t);
  if (engineState.stopRequest.load(std::memory_order_relaxed)) longjmp(t.state.abortJump, 1);

  // Step 2. Enter: play the parent's move on the thread's board into the node's own record,
  // noting its network features at this ply (none for a null move: the accumulator is the
  // parent's); a node that may search full width fetches its table entry ahead.
  if constexpr (CHECK_SEARCH_BOARD) requireSearchBoardConsistent(t.board, *parent, "node entry");
  NodeFrame n;
  n.rec = *parent;
  countNode(t);
  n.move = moveCode(parentMove);
  n.captured = EMPTY;
  n.ply = parent->searchPly + 1;
  nnue::NetworkPly& networkPly = t.network[n.ply];
  networkPly.computed = false;
  networkPly.delta.added = networkPly.delta.removed = 0;
  if (n.move != 0) n.captured = playMove<Other>(t.board, n.move, n.rec, searchmake::FeatureNotes{&networkPly.delta});
  if (depth >= 0) __builtin_prefetch(&tableEntry(n.rec.hashIndex, Side));
  n.flags = flags & ~ENTRY_FLAGS;
  n.depth = n.depthArgument = depth;
  n.alpha = alpha;
  n.beta = beta;
  n.inCheck = false;
  // The node's re-entries find its own claim in the repetition table: they neither test,
  // claim nor free it. Their children do.
  n.tracksLine = !hasFlag(flags, NULL_FLAG | IID_FLAG);
  n.verifying = hasFlag(flags, VERIFY_FLAG);
  n.excluding = hasFlag(flags, EXCLUDE_FLAG);
  n.parent = parent;

  const int result = searchEnteredNode<Side>(t, n, hasFlag(flags, PRUNE_FLAG), reductionOf(flags));

  // Step 34. Leave: take the parent's move back, on every way out of the node.
  if (n.move != 0) takeBackMove<Other>(t.board, n.move, n.captured);
  if constexpr (CHECK_SEARCH_BOARD) requireSearchBoardConsistent(t.board, *parent, "take-back");
  return result;
}

namespace {

// Steps 3 to 11 and 33: the node with the parent's move played, up to the full-width search.
template <int Side>
[[gnu::always_inline]] inline int searchEnteredNode(SearchThread& t, NodeFrame& n, bool lateMove, int reducedBy) {
  constexpr int Other = 1 - Side;
  const SideConstants& them = sideConstants[Other];
  const int p = n.ply;
  if (p > t.state.selDepth) t.state.selDepth = p;

  // Step 3. Legality: a parent that generated pseudo-legal moves leaves the test to the child.
  if (n.move != 0 && hasFlag(n.flags, LEGALITY_FLAG) && moveLeftKingAttacked<Other>(t.board, n.move))
    return SCORE_ILLEGAL;

  // Step 4. The line below this node is empty until a child improves it.
  t.pv.chain[p - 1]->move = n.move;
  if (t.pv.chain[p - 1]->next) t.pv.chain[p - 1]->next->move = 0;

  // Step 5. Check: the extensions, the pruning and the mate score below depend on it.
  if (n.move != 0 && n.depth >= 0) n.inCheck = checkingSlot(t.board, Other) != 0;

  // Step 6 (selective). Late moves at the child: a move its parent dropped is skipped unless it
  // gives check (the parent sees no gain); a reduced move that checks gets its depth back.
  if (lateMove && !n.inCheck) return n.beta;
  if (reducedBy && n.inCheck) n.depth += reducedBy * PLY;

  // Step 7. Extensions (check, pawn to the seventh, pawn fork, recapture) and the futility
  // reduction of a quiet move far below alpha, once on a line; up to the extension ply.
  if (n.depth >= 0 && p <= t.state.maxExtensionPly) {
    const int to = moveTo(n.move);
    const int mover = n.move != 0 ? t.board.board[to] : EMPTY;
    const bool moverIsPawn = mover != EMPTY && t.board.pieceKind[mover] == them.pawnKind;
    const int parentCaptured = lastMoveCaptured(n.parent->lastMove);
    if (n.inCheck) {
      n.depth += FULL_EXTENSION;
    } else if (moverIsPawn && rankOf(to) == them.seventhRank) {
      n.depth += FULL_EXTENSION;
    } else if (moverIsPawn && n.rec.phase <= FORK_MAX_PHASE && pawnForks<Other>(t.board, to)) {
      n.depth += FULL_EXTENSION;
    } else if (n.captured != EMPTY && parentCaptured != EMPTY && to == moveTo(uint32_t(n.parent->lastMove)) &&
               t.board.pieceValue[n.captured] / PAWN_VALUE == t.board.pieceValue[parentCaptured] / PAWN_VALUE) {
      n.depth += PART_EXTENSION;
    }
    const int material = Side == WHITE ? n.rec.materialBalance : -n.rec.materialBalance;
    if (n.alpha < SCORE_MATE_BOUND && n.captured == EMPTY && material + FUTILITY_MARGIN < n.alpha &&
        !hasFlag(n.flags, REDUCED_FLAG)) {
      n.depth -= FUTILITY_REDUCTION;
      n.flags |= REDUCED_FLAG;
    }
  }

  // Step 8. What the children see of this node: its ply and the move that led to it.
  n.rec.searchPly = p;
  n.rec.lastMove = lastMoveWord(n.move, n.captured);

  // Step 9. Horizon: below one ply the capture search decides.
  if (n.depth < PLY) return quiesce<Side>(t, n.alpha, n.beta, n.depth, p, n.rec, n.move);

  // Step 10. The move clock: every node but a null move's counts its entry move, the
  // node's re-entries too, so that its children see the node's clock.
  if (!hasFlag(n.flags, NULL_FLAG)) {
    const bool irreversible = n.captured != EMPTY || moveKind(n.move) != MOVE_NORMAL ||
                              (n.move != 0 && t.board.pieceKind[t.board.board[moveTo(n.move)]] > KNIGHT);
    n.rec.halfmoveClock = irreversible ? 0 : n.rec.halfmoveClock + 1;
  }

  // Step 11. The line's slot in the repetition table, which the full-width steps test and claim.
  RepetitionEntry* claim = nullptr;
  if (n.tracksLine) claim = &t.repetition.entry[((uint32_t(n.rec.hashIndex) & ~1u) | Side) & REPETITION_MASK];

  const int result = searchFullWidth<Side>(t, n, claim);

  // Step 33. Free the line's claim, whatever way the full-width steps left.
  if (claim && claim->ply >= p && claim->ply != REPETITION_FREE_PLY) {
    claim->count = 0;
    claim->ply = REPETITION_FREE_PLY;
  }
  return result;
}

// Steps 12 to 32: the full-width node.
template <int Side>
[[gnu::always_inline]] inline int searchFullWidth(SearchThread& t, NodeFrame& n, RepetitionEntry* claim) {
  constexpr int Other = 1 - Side;
  const int p = n.ply;
  const Move move = n.move;
  const int flags = n.flags;
  const int alpha = n.alpha, beta = n.beta;
  const bool inCheck = n.inCheck, excluding = n.excluding;
  const bool selective = t.state.selective;
  const bool pvNode = hasFlag(flags, PV_FLAG);
  const uint64_t lock = recordLock(n.rec);
  NodeRecord& rec = n.rec;

  // Step 12. Repetition and fifty moves: a position of the line seen before, or the fiftieth
  // reversible ply, is a draw; otherwise the line claims the position for its children.
  if (claim) {
    if (rec.halfmoveClock > REPETITION_MIN_CLOCK && claim->count != 0 && claim->lockLow == uint32_t(lock) &&
        claim->lockHigh == uint32_t(lock >> 32))
      return drawFor<Side>(t.state) - claim->count;
    if (rec.halfmoveClock == FIFTY_MOVE_PLIES) return drawFor<Side>(t.state);
    if (claim->ply >= p) {
      claim->lockLow = uint32_t(lock);
      claim->lockHigh = uint32_t(lock >> 32);
      claim->count = 1;
      claim->ply = uint8_t(p);
    }
  }

  // Step 13. Transposition table: its move orders first, its score may end the node. A
  // singular-move test leaves the entry alone: it stores into a scratch entry and takes no
  // cut-off from the table.
  Move hashMove = 0;
  bool nullAllowed = !n.verifying;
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
    if (entryDepth(found) >= n.depth / PLY && (selective || entryAgeCurrent(found))) {
      const int score = found.score;
      const int bound = entryBound(found);
      if (bound == BOUND_EXACT) return scoreFromEntry(found, p);
      if (bound == BOUND_LOWER && score >= beta) return score;
      if (bound == BOUND_UPPER && score <= alpha) return score;
      if (bound == BOUND_UPPER && score < beta) nullAllowed = false;
    }
  }

  // Step 14. Tablebases: near the root, or after a capture or promotion, a position of few
  // enough men takes its exact value.
  if (p < searchDisplay.iterationDepth.load(std::memory_order_relaxed) &&
      rec.pieceCount[0] + rec.pieceCount[1] + rec.pawnCount[0] + rec.pawnCount[1] <= TABLEBASE_MAX_MEN &&
      (p <= TABLEBASE_ANY_PLY || n.captured != EMPTY || isPromotion(move))) {
    if (countTablebaseMaterial(t.tablebase, t.board.pieceSquare, t.board.pieceKind) == 0) return drawFor<Side>(t.state);
    fillTablebasePieces(t.tablebase, t.board.pieceSquare, t.board.pieceKind);
    const int m = probeTablebase(t.tablebase, Side, -1);
    if (m != TB_NO_VALUE) {
      searchDisplay.tablebaseHits.fetch_add(1, std::memory_order_relaxed);
      const int score = tablebaseResult(m, p, drawFor<Side>(t.state));
      storeEntry(entry, lock, score, 0, BOUND_EXACT, n.depth / PLY, p);
      return score;
    }
  }

  // Step 15 (selective). The static evaluation, and whether it improved on the side's last
  // node (the margins below loosen when it did).
  int plies = n.depth / PLY;
  int staticEval = NO_EVAL;
  bool improving = false;
  if (selective) {
    if (!inCheck) staticEval = evaluateNode<Side>(t, rec, p);
    t.state.staticEval[p] = staticEval;
    improving = staticEval != NO_EVAL &&
                (p < 2 || t.state.staticEval[p - 2] == NO_EVAL || staticEval > t.state.staticEval[p - 2]);
  }

  // Step 16 (selective). Reverse futility pruning: an evaluation this far above beta near the
  // leaves would need a deep refutation that the shallow search would not find anyway.
  if (selective && !pvNode && !inCheck && !excluding && plies <= RFP_MAX_PLIES && beta > -SCORE_MATE_BOUND &&
      staticEval < SCORE_MATE_BOUND && staticEval - RFP_MARGIN * (plies - (improving ? 1 : 0)) >= beta)
    return staticEval;

  // Step 17 (selective). Razoring: a last-ply node this far below alpha needs a capture to
  // recover; the capture search decides.
  if (selective && !pvNode && !inCheck && !excluding && plies == 1 && staticEval + RAZOR_MARGIN <= alpha)
    return quiesce<Side>(t, alpha, beta, 0, p, rec, move);

  // Step 18. Null move: a position that holds beta with a free move for the opponent, searched
  // shallower, is cut off. Selective: reduced more with depth and with the evaluation's margin
  // over beta, tried only when the evaluation reaches beta, verified from NULL_VERIFY_PLIES.
  if (nullMoveAllowed(nullAllowed, inCheck, n.depth, move, rec.pieceCount[Side], p, beta) &&
      (!selective || staticEval >= beta)) {
    int nullReduction = NULL_REDUCTION;
    if (selective) {
      const int margin = (staticEval - beta) / NULL_EVAL_STEP;
      nullReduction =
          (1 + NULL_BASE + plies / NULL_DEPTH_STEP + (margin < NULL_EVAL_MAX ? margin : NULL_EVAL_MAX)) * PLY;
    }
    const int v = -searchNode<Other>(t, 0, (flags & NULL_INHERITED_FLAGS) | NULL_FLAG, n.depth - nullReduction, -beta,
                                     1 - beta, &rec);
    bool cut = v >= beta;
    // Null-move verification against zugzwang: the node itself, reduced, without null move.
    if (cut && selective && plies >= NULL_VERIFY_PLIES) {
      const int w = searchNodeAgain<Side>(t, n, flags | IID_FLAG | VERIFY_FLAG, n.depthArgument - nullReduction + PLY,
                                          beta - 1, beta);
      cut = w >= beta;
    }
    if (cut) {
      storeEntry(entry, lock, v, hashMove, BOUND_LOWER, n.depth / PLY, p);
      return v;
    }
    // Step 19. Mate threat: a null move that gets mated extends the node.
    if (v < -SCORE_MATE_BOUND && !hasFlag(flags, NULL_FLAG) && p <= t.state.maxExtensionPly) n.depth += PART_EXTENSION;
  }
  const int depth = n.depth;
  plies = depth / PLY;

  // Step 20. The moves of the side to move, pseudo-legal: each child tests its own.
  Move list[MOVE_LIST_SIZE];
  listSearchMoves<Side>(t.board, list, move, rec.castling);

  // Step 21. The deepest ply takes the static evaluation.
  if (p == MAX_PLY) return evaluateNode<Side>(t, rec, p);

  // Step 22. Internal iterative deepening: a PV node without a table move searches itself
  // shallower first, for a move to order first.
  if (hashMove == 0 && !hasFlag(flags, NULL_FLAG) && n.depthArgument >= IID_MIN_DEPTH && pvNode) {
    searchNodeAgain<Side>(t, n, flags | IID_FLAG, n.depthArgument - IID_REDUCTION, alpha, beta);
    hashMove = loadEntry(entry).move;
  }

  // Step 23 (selective). Singular extension: a table move that alone holds the node's score
  // is searched a ply deeper.
  bool singular = false;
  if (selective && !excluding && hashMove != 0 && plies >= SINGULAR_MIN_PLIES && p <= t.state.maxExtensionPly &&
      (entryBound(found) == BOUND_LOWER || entryBound(found) == BOUND_EXACT) && entryLockMatches(found, lock) &&
      found.move == hashMove && entryDepth(found) >= plies - SINGULAR_DEPTH_GAP) {
    const int ttScore = scoreFromEntry(found, p);
    if (ttScore > -SCORE_MATE_BOUND && ttScore < SCORE_MATE_BOUND) {
      const int singularBeta = ttScore - SINGULAR_MARGIN * plies;
      t.state.excludedMove[p] = hashMove;
      const int v = searchNodeAgain<Side>(t, n, flags | IID_FLAG | VERIFY_FLAG | EXCLUDE_FLAG,
                                          n.depthArgument - plies / 2 * PLY, singularBeta - 1, singularBeta);
      singular = v < singularBeta;
    }
  }

  // Step 24. The move loop, best first by the ordering's keys.
  orderMoves<Side>(t, list, hashMove, move, rec);
  const int childDepth = depth - PLY;
  int best = alpha;
  Move bestMove = 0, lastMove = 0;
  int searched = 0, quietsTried = 0;
  Move quietsSearched[MALUS_MOVES];
  int quietsSearchedCount = 0;
  const int childBase = flags & INHERITED_FLAGS;
  const bool prunes = selective && !pvNode && !inCheck;
  const int lateCount = lateMoveCount(plies, improving);
  for (int i = 0; list[i] != 0; ++i) {
    const Move picked = pickMove(list, i);
    const Move m = moveCode(picked);
    if (m == excludedMove) continue;
    const int childFlags = childBase | (searched == 0 && pvNode ? PV_FLAG : 0);
    int lateFlags = 0, reduction = 0;
    const bool quiet = isQuietMove(t.board, m);
    if (prunes && searched > 0 && !quiet && plies <= SEE_PRUNE_PLIES && best > -SCORE_MATE_BOUND && !isPromotion(m) &&
        staticExchange<Side>(t.board, m) < -SEE_CAPTURE_MARGIN * plies) {
      // Step 25 (selective). Exchange pruning: a capture that loses clearly by exchange near
      // the leaves is dropped at a non-PV node.
      lateFlags = PRUNE_FLAG;
    } else if (selective && searched > 0 && quiet) {
      ++quietsTried;
      if (prunes && best > -SCORE_MATE_BOUND &&
          ((plies <= LMP_MAX_PLIES && quietsTried > lateCount) ||
           (plies <= FUTILITY_MAX_PLIES && staticEval + FUTILITY_BASE + FUTILITY_PER_PLY * plies <= best))) {
        // Step 26 (selective). Late-move and futility pruning: quiet moves past the count a
        // depth allows, or with an evaluation too far below the best score to catch up.
        lateFlags = PRUNE_FLAG;
      } else if (depth >= LMR_MIN_DEPTH && !inCheck && searched >= (pvNode ? LMR_PV_MIN_MOVES : LMR_MIN_MOVES)) {
        // Step 27 (selective). Late-move reduction: by depth and move number, less at PV nodes
        // and for the moves the ordering rates, more when the evaluation is not improving.
        const uint32_t key = moveKey(picked);
        int r = lateMoveReduction(plies, searched);
        if (pvNode) --r;
        if (key >= KEY_OLDER_KILLER || key >= HISTORY_GOOD_KEY) --r;
        if (!improving) ++r;
        r = r < 0 ? 0 : r > plies - 2 ? plies - 2 : r;
        reduction = r * PLY;
        lateFlags = reductionFlags(r);
      }
    }

    // Step 28. Search the move: the first with the full window, the others against a null
    // window at the best score, again at full depth and then with the full window when they
    // beat it.
    const int extension = singular && m == hashMove ? PLY : 0;
    int v = -searchNode<Other>(t, m, childFlags | LEGALITY_FLAG | lateFlags, childDepth + extension - reduction,
                               searched == 0 ? -beta : -best - 1, -best, &rec);
    if (v == -SCORE_ILLEGAL) continue;
    if (reduction > 0 && v > best) v = -searchNode<Other>(t, m, childFlags, childDepth, -best - 1, -best, &rec);
    if (searched > 0 && v > best && v < beta)
      v = -searchNode<Other>(t, m, childFlags | (selective ? PV_FLAG : 0), childDepth + extension, -beta, -best, &rec);
    ++searched;
    lastMove = m;

    // Step 29. A move at or above beta cuts off: the ordering learns it and the table keeps it.
    if (v >= beta) {
      updateCutoff(t.ordering, Side, m, move, p, plies);
      // Selective: history malus and follow-up history: the quiet moves that failed to cut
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
      return v;
    }
    if (v > best) {
      best = v;
      bestMove = m;
      adoptChildLine(t.pv, p);
    }
    if (selective && quiet && lateFlags != PRUNE_FLAG && quietsSearchedCount < MALUS_MOVES)
      quietsSearched[quietsSearchedCount++] = m;
  }

  // Step 30. One-reply extension: the only legal evasion, having failed low, is searched a
  // ply deeper.
  if (inCheck && searched == 1 && best == alpha) {
    const int v = -searchNode<Other>(t, lastMove, flags & INHERITED_FLAGS, depth, -beta, -best, &rec);
    if (v >= beta) {
      storeEntry(entry, lock, v, lastMove, BOUND_LOWER, depth / PLY, p);
      return v;
    }
    if (v > best) {
      best = v;
      bestMove = lastMove;
      adoptChildLine(t.pv, p);
    }
  }

  // Step 31. No legal move: a singular-move test fails low; otherwise mate or stalemate.
  if (searched == 0) {
    if (excluding) return alpha;
    const int score = inCheck ? matedIn(p) : drawFor<Side>(t.state);
    storeEntry(entry, lock, score, 0, BOUND_EXACT, depth / PLY, p);
    return score;
  }

  // Step 32. Store the result. A node that failed low has no best move of its own: the
  // selective style keeps the move it had, still the best guess for the next visit.
  if (best == alpha) {
    storeEntry(entry, lock, best, selective ? hashMove : 0, BOUND_UPPER, depth / PLY, p);
  } else {
    storeEntry(entry, lock, best, bestMove, BOUND_EXACT, depth / PLY, p);
    updateHistory(t.ordering, Side, bestMove, plies);
  }
  return best;
}

}  // namespace

template int searchNode<WHITE>(SearchThread&, Move, int, int, int, int, const NodeRecord*);
template int searchNode<BLACK>(SearchThread&, Move, int, int, int, int, const NodeRecord*);
