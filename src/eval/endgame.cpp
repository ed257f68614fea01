#include "eval/endgame.h"

#include <cstdlib>
#include <initializer_list>

#include "board/movegen.h"
#include "eval/distance_tables.h"
#include "eval/draw_value.h"

namespace {

// Colour constants of the ending terms, indexed by side.
struct EndingSide {
  int sign;           // +1 when the term favours White
  int aFileBishop;    // the bishop slot that controls the a-pawn's promotion square
  int hFileBishop;    // the bishop slot that controls the h-pawn's promotion square
  int lightBishop;    // the bishop slot that starts on a light square
  int promotionRank;  // first square of the rank the side's pawns promote on
  int pawnIndexBits;  // board entry & 0x18 of the side's pawn slots
};
constexpr EndingSide endingSide[2] = {
    {+1, 5, 4, 5, 56, 0x08},
    {-1, 21, 20, 20, 0, 0x18},
};

constexpr int A1 = 0, H1 = 7, A8 = 56, H8 = 63;

inline bool present(const SearchBoard& board, int slot) { return board.pieceSquare[slot] >= 0; }
inline int kingSquare(const SearchBoard& board, int side) { return board.pieceSquare[sideConstants[side].kingSlot]; }
inline int minOf(int a, int b) { return a < b ? a : b; }

// A single pawn against none: the kings' race to it.
template <int Side>
int lonePawn(const SearchBoard& board, const NodeRecord& node) {
  constexpr int Other = 1 - Side;
  if (node.pawnCount[Side] != 1 || node.pawnCount[Other] != 0) return 0;
  const SideConstants& c = sideConstants[Side];
  for (int i = c.firstSlot + 8; i < c.firstSlot + 16; ++i) {
    const int p = board.pieceSquare[i];
    if (p < 0 || board.pieceKind[i] != c.pawnKind) continue;
    return endingSide[Side].sign * 16 *
           (squareDistance[kingSquare(board, Other)][p] - squareDistance[kingSquare(board, Side)][p]);
  }
  return 0;
}

// A rook pawn whose promotion square the side's remaining bishop controls.
template <int Side>
int rookPawnWithBishop(const SearchBoard& board, const NodeRecord& node) {
  constexpr int Other = 1 - Side;
  const EndingSide& e = endingSide[Side];
  const int own = node.pawnFileMask[Side], other = node.pawnFileMask[Other];
  int w = 0;
  if (present(board, e.aFileBishop) && (own & 0x01) && !(other & 0x03)) w += 80;
  if (present(board, e.hFileBishop) && (own & 0x80) && !(other & 0xC0)) w += 80;
  return e.sign * w;
}

// Rooks of either colour behind the side's leading passer.
template <int Side>
int rooksBehindPasser(const SearchBoard& board, int passer) {
  if (passer == 0) return 0;
  const int bonus = 7 * relativeRank(Side, passer);
  int m = 0;
  for (int side = WHITE; side <= BLACK; ++side) {
    const SideConstants& c = sideConstants[side];
    for (int slot : {c.longRookSlot, c.shortRookSlot}) {
      const int s = board.pieceSquare[slot];
      if (s < 0 || fileOf(s) != fileOf(passer)) continue;
      const bool behind = Side == WHITE ? s < passer : s > passer;
      if (behind) m += side == WHITE ? bonus : -bonus;
    }
  }
  return m;
}

// An enemy knight that stops a passer on its last rank but one, the passer's side having no pieces.
template <int Side>
int knightStopsPasser(const SearchBoard& board, const NodeRecord& node, int passer) {
  constexpr int Other = 1 - Side;
  if (passer == 0 || relativeRank(Side, passer) != 6) return 0;
  if (node.pieceCount[Side] != 0 || node.pieceCount[Other] <= 0) return 0;
  if (fileOf(passer) == 0 || fileOf(passer) == 7) return 0;
  const int bits = endingSide[Side].pawnIndexBits;
  if ((board.board[passer - 1] & 0x18) == bits || (board.board[passer + 1] & 0x18) == bits) return 0;
  const int ahead = sideConstants[Side].pawnDir;
  const int base = sideConstants[Other].firstSlot;
  int w = 0;
  for (int slot : {base + 6, base + 7}) {
    const int k = board.pieceSquare[slot];
    if (k < 0) continue;
    if (k == passer + ahead || k == passer - ahead + 1 || k == passer - ahead - 1) w += 200;
  }
  return -endingSide[Side].sign * w;
}

// A passer that the defending king cannot catch and the lone enemy knight cannot reach in time.
template <int Side>
int passerOutrunsKnight(const SearchBoard& board, const NodeRecord& node, int side, int passer) {
  constexpr int Other = 1 - Side;
  if (passer == 0 || node.pieceCount[Other] != 1) return 0;
  const int base = sideConstants[Other].firstSlot;
  if (!present(board, base + 7) && !present(board, base + 6)) return 0;
  const int r = relativeRank(Side, passer), f = fileOf(passer);
  const int king = kingSquare(board, Other);
  const int tempo = side != Side ? 1 : 0;
  if (!(relativeRank(Side, king) < r - tempo || std::abs(fileOf(king) - f) > 7 - r + tempo)) return 0;
  const int knight = board.pieceSquare[present(board, base + 7) ? base + 7 : base + 6];
  if (squareDistance[endingSide[Side].promotionRank + f][knight] <= 14 - 2 * r) return 0;
  return endingSide[Side].sign * 600 * r;
}

// Piece counts by kind of one side, kings excluded.
struct PieceTally {
  int queens, rooks, bishops, knights;
};

PieceTally tallyPieces(const SearchBoard& board, int side) {
  PieceTally t{0, 0, 0, 0};
  const int first = sideConstants[side].firstSlot;
  for (int i = first + 1; i < first + 16; ++i) {
    if (board.pieceSquare[i] < 0) continue;
    switch (board.pieceKind[i]) {
      case QUEEN: ++t.queens; break;
      case ROOK: ++t.rooks; break;
      case BISHOP: ++t.bishops; break;
      case KNIGHT: ++t.knights; break;
      default: break;
    }
  }
  return t;
}

int edgeDistance(int s) { return minOf(minOf(fileOf(s), 7 - fileOf(s)), minOf(rankOf(s), 7 - rankOf(s))); }

// Side is ahead in material: drive the lone king to the edge, or to a mating corner.
template <int Side>
int pawnlessWin(const SearchBoard& board, const NodeRecord& node, const PieceTally& strong) {
  constexpr int Other = 1 - Side;
  const int m = node.materialBalance, sign = endingSide[Side].sign;
  const int k = kingSquare(board, Other);
  const int d = squareDistance[kingSquare(board, WHITE)][kingSquare(board, BLACK)];
  const int heavy = strong.queens + strong.rooks;
  if (heavy >= 2) return m - sign * 2 * edgeDistance(k);
  if (heavy == 1) return m - sign * (d + 2 * edgeDistance(k));
  if (strong.bishops >= 2) {
    const int c =
        minOf(minOf(squareDistance[k][A1], squareDistance[k][H1]), minOf(squareDistance[k][A8], squareDistance[k][H8]));
    return m - sign * (d + 2 * c);
  }
  if (strong.bishops == 1 && strong.knights >= 1) {
    const int c = present(board, endingSide[Side].lightBishop) ? minOf(squareDistance[k][A8], squareDistance[k][H1])
                                                               : minOf(squareDistance[k][A1], squareDistance[k][H8]);
    return m - sign * (d + 2 * c);
  }
  return m;
}

}  // namespace

void applyEndgameTerms(const SearchBoard& board, const NodeRecord& node, int side, int whitePasser, int blackPasser,
                       EndgameScores& scores) {
  scores.positional += lonePawn<WHITE>(board, node) + lonePawn<BLACK>(board, node);
  scores.positional += rookPawnWithBishop<WHITE>(board, node) + rookPawnWithBishop<BLACK>(board, node);

  if (node.pieceCount[WHITE] == 1 && node.pieceCount[BLACK] == 1) {
    const int w = node.pawnFileMask[WHITE], b = node.pawnFileMask[BLACK];
    if (scores.material != 0 && (w & 0x03) && (b & 0x03) && (w & 0xC0) && (b & 0xC0)) {
      const int x = 16 * (7 - squareDistance[kingSquare(board, WHITE)][kingSquare(board, BLACK)]);
      scores.positional += scores.material < 1 ? x : -x;
    }
    scores.positional += 60 * (present(board, 4) + present(board, 5) - present(board, 20) - present(board, 21));
  }

  scores.material += rooksBehindPasser<WHITE>(board, whitePasser) + rooksBehindPasser<BLACK>(board, blackPasser);
  scores.positional +=
      knightStopsPasser<WHITE>(board, node, whitePasser) + knightStopsPasser<BLACK>(board, node, blackPasser);
  scores.pawns += passerOutrunsKnight<WHITE>(board, node, side, whitePasser) +
                  passerOutrunsKnight<BLACK>(board, node, side, blackPasser);
}

int evaluatePawnlessEnding(const SearchBoard& board, const NodeRecord& node) {
  const PieceTally white = tallyPieces(board, WHITE), black = tallyPieces(board, BLACK);
  const int whiteMinors = white.bishops + white.knights, blackMinors = black.bishops + black.knights;
  const int total = white.queens + white.rooks + whiteMinors + black.queens + black.rooks + blackMinors;
  if (total == 0) return whiteDrawValue();
  if (total == 1 && whiteMinors + blackMinors == 1) return whiteDrawValue();
  if (total == 2 && (white.knights == 2 || black.knights == 2)) return whiteDrawValue();
  const int m = node.materialBalance;
  if (m > 0) return pawnlessWin<WHITE>(board, node, white);
  if (m < 0) return pawnlessWin<BLACK>(board, node, black);
  return 0;
}
