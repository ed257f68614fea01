#include "eval/evaluate.h"

#include "board/movegen.h"
#include "eval/development.h"
#include "eval/draw_value.h"
#include "eval/endgame.h"
#include "eval/king_safety.h"
#include "eval/pawn_structure.h"
#include "eval/phase.h"
#include "eval/piece_activity.h"
#include "eval/prepare.h"

namespace {

inline bool present(const SearchBoard& board, int slot) { return board.pieceSquare[slot] >= 0; }

// Ahead in material with no bad pawns: trading pieces helps, trading own pawns does not.
template <int Side>
int tradeDownTerm(const NodeRecord& node, int material, int pawns) {
  constexpr int Other = 1 - Side;
  const int sign = Side == WHITE ? 1 : -1;
  // The lead must be at least 400, one pawn, so the terms of the two sides are never both nonzero.
  if (sign * material <= 399 || sign * pawns < -200) return 0;
  if (node.pieceCount[Other] >= rootPieceCount[Other]) return 0;
  // With the enemy two pieces and Side one pawn below the root counts, this is 80 * 2 - 40 * 1 =
  // 120, negated for Black.
  return sign *
         (80 * (rootPieceCount[Other] - node.pieceCount[Other]) - 40 * (rootPawnCount[Side] - node.pawnCount[Side]));
}

// True when Side, without pawns, has too little left to win.
template <int Side>
bool cannotWin(const SearchBoard& board, const NodeRecord& node) {
  if (node.pawnCount[Side] != 0 || node.pieceCount[Side] > 2) return false;
  const int base = sideConstants[Side].firstSlot;
  if (node.pieceCount[Side] == 0) return true;
  if (present(board, base + 6) && present(board, base + 7)) return true;
  // A single bishop or knight is too little as well; a lone queen or rook fails both inequalities,
  // so that side can still win.
  return node.pieceCount[Side] == 1 &&
         (present(board, base + 4) != present(board, base + 5) || present(board, base + 6) != present(board, base + 7));
}

}  // namespace

int evaluate(const SearchBoard& board, PawnCacheUse& cache, int side, NodeRecord& node) {
  int material = node.materialBalance;
  int placement = node.pieceSquareBalance;
  int positional = 0;
  const int phase = computePhase(board, node);

  // Positional terms by phase, in their fixed order.
  if (phase == PHASE_OPENING) positional += developmentBlockTerms(board, node);
  if (phase <= PHASE_MIDDLEGAME) placement += earlyQueenTerm(board, node);
  if (phase <= PHASE_LATE_MIDDLEGAME) positional += openingPatternTerms(board, node);
  if (phase <= PHASE_ENDGAME) {
    positional += trappedPieceTerms(board, node);
    if (phase <= PHASE_LATE_MIDDLEGAME) positional += kingSafetyTerms(board, node);
  }
  if (phase >= PHASE_MIDDLEGAME && phase <= PHASE_ENDGAME) positional += pieceCoordinationTerms(board, node);
  if (phase == PHASE_LATE_MIDDLEGAME || phase == PHASE_ENDGAME) positional += lateMiddlegameTerms(board, node);

  int whitePasser = 0, blackPasser = 0;
  int pawns =
      phase != PHASE_PAWNLESS_ENDING ? evaluatePawnStructure(board, cache, node, side, whitePasser, blackPasser) : 0;

  positional += tradeDownTerm<WHITE>(node, material, pawns) + tradeDownTerm<BLACK>(node, material, pawns);
  positional += 32 * (node.tallyWhite - node.tallyBlack);

  int v;
  switch (phase) {
    case PHASE_ENDGAME: {
      EndgameScores scores{material, pawns, positional};
      applyEndgameTerms(board, node, side, whitePasser, blackPasser, scores);
      material = scores.material;
      pawns = scores.pawns;
      positional = scores.positional;
      v = material + 5 * (pawns + pawns / 4 + positional + placement) / 4;
      break;
    }
    case PHASE_PAWN_ENDING: v = material + 5 * (pawns + positional + placement) / 4; break;
    case PHASE_PAWNLESS_ENDING: v = evaluatePawnlessEnding(board, node); break;
    default: v = material + 5 * (pawns + pawns / 4 + positional + placement + placement / 4) / 4; break;
  }

  return finishStaticScore(board, node, side, v);
}

int finishStaticScore(const SearchBoard& board, const NodeRecord& node, int side, int v) {
  const int draw = whiteDrawValue();
  if (cannotWin<WHITE>(board, node) && v > draw) v = draw;
  if (cannotWin<BLACK>(board, node) && v < draw) v = draw;

  // Keep out of the mate range: a heap of promoted queens is still no mate.
  v = clampStaticScore(v);
  if (v < 0) v += 3;
  v &= ~3;
  return side == WHITE ? v : -v;
}

int evaluateByNetwork(const nnue::Accumulator& acc, const SearchBoard& board, int side, NodeRecord& node) {
  computePhase(board, node);
  const int v = nnue::networkScore(acc, side);
  return finishStaticScore(board, node, side, side == WHITE ? v : -v);
}
