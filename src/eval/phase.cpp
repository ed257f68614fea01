/*
 * Sorts a position into a phase, first by development, then by material. computePhase feeds the
 * record's stored phase back in, so a record that has left the opening does not return to it.
 */
#include "eval/phase.h"

namespace {

// Minor pieces by slot and the home square that counts as undeveloped.
struct HomeSquare {
  int slot;
  int square;
};
constexpr HomeSquare minorHomes[8] = {
    {6, 1}, {4, 2}, {5, 5}, {7, 6}, {22, 57}, {20, 58}, {21, 61}, {23, 62},
};

int developmentCount(const int32_t* pieceSquare, const int32_t* castling) {
  int count = 0;
  for (const HomeSquare& h : minorHomes) count += pieceSquare[h.slot] == h.square;
  // Four zero words alone give 8, above the limit of 4, so the opening then holds even with all
  // minor pieces moved.
  for (int i = 0; i < 4; ++i) count += castling[i] == 0 ? 2 : 0;
  return count;
}

}  // namespace

int phaseFromWords(int storedPhase, const int32_t* pieceSquare, const int32_t* castling, const int32_t* pieceCount,
                   const int32_t* pawnCount) {
  if (storedPhase == PHASE_OPENING && developmentCount(pieceSquare, castling) > 4) return PHASE_OPENING;
  const int pieces = pieceCount[0] + pieceCount[1];
  const int pawns = pawnCount[0] + pawnCount[1];
  int phase = pawns > 11 && pieces > 9 ? PHASE_MIDDLEGAME : PHASE_LATE_MIDDLEGAME;
  if (pieces == 0) phase = PHASE_PAWN_ENDING;
  else if (pieces <= 6) phase = PHASE_ENDGAME;
  // Must come last: bare kings also match the pawn ending above and end up here as pawnless.
  if (pawns == 0 && pieces <= 4) phase = PHASE_PAWNLESS_ENDING;
  return phase;
}

int computePhase(const SearchBoard& board, NodeRecord& node) {
  node.phase = phaseFromWords(node.phase, board.pieceSquare, node.castling, node.pieceCount, node.pawnCount);
  return node.phase;
}
