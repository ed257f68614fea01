/*
 * Turns the squares and kinds of the slots into the numbers the evaluation starts from. The steps
 * of prepareEvaluation depend on each other: the counts decide the phase, the phase decides which
 * corrections the freshly filled tables get, and the corrected tables give the piece-square
 * balance. The tables and root counts are globals, so a second call for another position
 * overwrites them.
 */
#include "eval/prepare.h"

#include <initializer_list>

#include "board/movegen.h"
#include "eval/phase.h"

int32_t whitePieceSquare[7][64];
int32_t blackPieceSquare[7][64];
int32_t rootPieceCount[2];
int32_t rootPawnCount[2];
int32_t rootMaterial;

const int32_t heavyPieceRankBonus[8] = {0, 0, 0, 0, 20, 40, 70, 70};

// The first row is rank 1, so the 120s and above stand on the seventh rank.
const int32_t pawnSquareTable[64] = {
    0,   0,   0,   0,   0,   0,   0,   0,    //
    0,   0,   0,   0,   0,   0,   0,   0,    //
    0,   0,   8,   20,  24,  8,   0,   0,    //
    8,   8,   16,  28,  32,  16,  8,   8,    //
    16,  16,  24,  36,  40,  24,  16,  16,   //
    32,  32,  40,  42,  56,  40,  32,  32,   //
    120, 120, 128, 140, 140, 128, 120, 120,  //
    0,   0,   0,   0,   0,   0,   0,   0,    //
};

namespace {

// Material value by kind + 1 (a slot without a kind is worth nothing).
constexpr int32_t kindValue[8] = {0, 4400, 4400, 2200, 1440, 1400, 400, 400};

int32_t (&pieceSquareTable(int side))[7][64] { return side == WHITE ? whitePieceSquare : blackPieceSquare; }

// Distance of a file or rank from the centre: 3, 2, 1, 0, 0, 1, 2, 3.
constexpr int centreDistance(int x) { return x < 4 ? 3 - x : x - 4; }

template <int Side>
void fillTables() {
  int32_t(&table)[7][64] = pieceSquareTable(Side);
  for (int kind = KING; kind <= KNIGHT; ++kind)
    for (int s = 0; s < 64; ++s) table[kind][s] = pieceSquareValue<Side>(kind, s);
  // Only the side's own pawn kind gets a row; the other pawn row of this table is not written
  // here.
  for (int s = 0; s < 64; ++s) table[sideConstants[Side].pawnKind][s] = pawnSquareTable[relativeSquare<Side>(s)];
}

// Opening and middlegame: knights shun the corners, rook pawns gain nothing on the fifth and sixth.
template <int Side>
void adjustMiddlegameTables() {
  // These are subtractions from the current values, so the tables must be refilled before each
  // call or the knight penalties add up.
  int32_t(&table)[7][64] = pieceSquareTable(Side);
  table[KNIGHT][relativeSquare<Side>(0)] -= 40;
  table[KNIGHT][relativeSquare<Side>(7)] -= 40;
  table[KNIGHT][relativeSquare<Side>(56)] -= 75;
  table[KNIGHT][relativeSquare<Side>(63)] -= 75;
  const int pawn = sideConstants[Side].pawnKind;
  for (int s : {32, 39, 40, 47}) table[pawn][relativeSquare<Side>(s)] = 0;
}

bool fileHasPawn(const Position& pos, int file) {
  for (int rank = 1; rank <= 6; ++rank) {
    // Empty squares are looked up too, so pieceKind at the empty marker must not be a pawn kind.
    const int kind = pos.pieceKind[pos.board[rank * 8 + file]];
    if (kind == WHITE_PAWN || kind == BLACK_PAWN) return true;
  }
  return false;
}

// Endings: the king keeps away from the files beyond the pawns.
void adjustEndingKingTables(const Position& pos) {
  int low = 8, high = -1;
  for (int f = 0; f < 8; ++f)
    if (fileHasPawn(pos, f)) {
      low = f;
      break;
    }
  for (int f = 7; f >= 0; --f)
    if (fileHasPawn(pos, f)) {
      high = f;
      break;
    }
  // One file beyond the outermost pawns is still free: with pawns on c and e, low is 2 and high is
  // 4, and files a, g and h get -40. Without pawns, 8 and -1 make every square -40, which favours
  // none.
  for (int s = 0; s < 64; ++s)
    if (fileOf(s) < low - 1 || fileOf(s) > high + 1) whitePieceSquare[KING][s] = blackPieceSquare[KING][s] = -40;
}

}  // namespace

template <int Side>
int pieceSquareValue(int kind, int square) {
  const int f = fileOf(square), r = rankOf(square);
  const int cf = centreDistance(f), cr = centreDistance(r);
  // The larger distance decides, giving 30 on the four centre squares and 0 along the edge. A
  // white rook on d7 has distances 0 and 2, so the ring is 10 and its value 70 + 5 = 75.
  const int centreRing = 30 - 10 * (cf > cr ? cf : cr);
  const int heavy = heavyPieceRankBonus[Side == WHITE ? r : 7 - r];
  switch (kind) {
    case KING: return centreRing / 4;
    case QUEEN: return (heavy + centreRing) / 4;
    case ROOK: return heavy + centreRing / 2;
    case BISHOP:
    case KNIGHT: return centreRing;
    default: return 0;
  }
}
// The template body is visible only here, so the inline wrappers in the header need both
// instantiations to link.
template int pieceSquareValue<WHITE>(int, int);
template int pieceSquareValue<BLACK>(int, int);

void adjustPieceSquareTables(const Position& pos) {
  switch (pos.phase) {
    case PHASE_OPENING:
    case PHASE_MIDDLEGAME:
    case PHASE_LATE_MIDDLEGAME:
      adjustMiddlegameTables<WHITE>();
      adjustMiddlegameTables<BLACK>();
      break;
    case PHASE_ENDGAME:
    case PHASE_PAWN_ENDING: adjustEndingKingTables(pos); break;
    // A pawnless ending keeps the tables as filled.
    default: break;
  }
}

int prepareEvaluation(Position& pos) {
  // Counts by kind: a promoted pawn counts as a piece.
  pos.pieceCount[WHITE] = pos.pieceCount[BLACK] = 0;
  pos.pawnCount[WHITE] = pos.pawnCount[BLACK] = 0;
  for (int i = 0; i < SLOT_COUNT; ++i) {
    const int kind = pos.pieceKind[i];
    if (pos.pieceSquare[i] < 0 || kind == KING) continue;
    const int side = i < 16 ? WHITE : BLACK;
    if (kind >= QUEEN && kind <= KNIGHT) pos.pieceCount[side] += 1;
    else if (kind == WHITE_PAWN || kind == BLACK_PAWN) pos.pawnCount[side] += 1;
  }
  for (int side = WHITE; side <= BLACK; ++side) {
    rootPieceCount[side] = pos.pieceCount[side];
    rootPawnCount[side] = pos.pawnCount[side];
  }

  // Needs the fresh counts above, and must precede the table corrections, which switch on
  // pos.phase.
  pos.phase = phaseFromWords(pos.phase, pos.pieceSquare, pos.castling, pos.pieceCount, pos.pawnCount);

  pos.materialBalance = 0;
  pos.nonPawnMaterial[WHITE] = pos.nonPawnMaterial[BLACK] = 0;
  pos.lastMove = pos.deficitPly = pos.tallyBlack = pos.tallyWhite = 0;
  for (int i = 0; i < SLOT_COUNT; ++i) {
    const int kind = pos.pieceKind[i];
    const int32_t value = kind >= KING && kind <= BLACK_PAWN ? kindValue[kind + 1] : 0;
    // Stored before the skip below, so slots off the board get a value as well. Kings also get
    // theirs here, but slots 0 and 16 stay out of the material sums.
    pos.pieceValue[i] = value;
    if (i == 0 || i == 16 || pos.pieceSquare[i] < 0) continue;
    const int side = i < 16 ? WHITE : BLACK;
    pos.materialBalance += side == WHITE ? value : -value;
    if (kind >= QUEEN && kind <= KNIGHT) pos.nonPawnMaterial[side] += value;
  }
  rootMaterial = pos.materialBalance;

  pos.pawnFileMask[WHITE] = pos.pawnFileMask[BLACK] = 0;
  for (int side = WHITE; side <= BLACK; ++side) {
    const SideConstants& c = sideConstants[side];
    for (int i = c.firstSlot + 8; i < c.firstSlot + 16; ++i)
      if (pos.pieceSquare[i] >= 0 && pos.pieceKind[i] == c.pawnKind)
        pos.pawnFileMask[side] |= 1 << fileOf(pos.pieceSquare[i]);
  }

  fillTables<WHITE>();
  fillTables<BLACK>();
  adjustPieceSquareTables(pos);

  // Summed after the corrections so that the balance agrees with the tables the search reads.
  int32_t balance = 0;
  for (int i = 0; i < SLOT_COUNT; ++i) {
    const int s = pos.pieceSquare[i], kind = pos.pieceKind[i];
    if (s < 0 || kind < KING || kind > BLACK_PAWN) continue;
    balance += i < 16 ? whitePieceSquare[kind][s] : -blackPieceSquare[kind][s];
  }
  pos.pieceSquareBalance = balance;
  return pos.phase;
}
