#include "eval/development.h"

#include <cstdint>

#include "board/side_constants.h"
#include "eval/distance_tables.h"

namespace {

// Values, each from the view of the side that owns the pattern.
constexpr int BLOCKED_BISHOP = 70;          // home bishop behind its unmoved pawn, the square ahead taken
constexpr int BLOCKED_KNIGHT = 50;          // home knight with its natural square taken
constexpr int EARLY_QUEEN_PER_PIECE = 12;   // per enemy piece, queen out before the minors
constexpr int EARLY_QUEEN_MINORS_HOME = 1;  // the queen is early when more minors than this are home
constexpr int CASTLED_SHORT = 150;
constexpr int CASTLED_LONG = 100;
constexpr int LOST_SHORT = 75;  // right lost without castling
constexpr int LOST_LONG = 50;
constexpr int HEMMED_ROOK = 32;  // per own man that shuts a corner rook in
constexpr int FIANCHETTO = 20;
constexpr int BISHOP_BEFORE_CENTRE_PAWN = 25;
constexpr int OUTPOST_DEEP = 100;
constexpr int OUTPOST_CENTRE = 50;

// Squares by name, as White's patterns use them; Black's are the rank mirrors.
// clang-format off
enum : int8_t {
  A1, B1, C1, D1, E1, F1, G1, H1,
  A2, B2, C2, D2, E2, F2, G2, H2,
  A3, B3, C3, D3, E3, F3, G3, H3,
  A4, B4, C4, D4, E4, F4, G4, H4,
  A5, B5, C5, D5, E5, F5, G5, H5,
  A6, B6, C6, D6, E6, F6, G6, H6,
  A7, B7, C7, D7, E7, F7, G7, H7,
};
// clang-format on

// White's slots as the patterns name them; Black's are 16 higher.
constexpr int KING_SLOT = 0, QUEEN_SLOT = 1, LONG_ROOK = 2, SHORT_ROOK = 3;
constexpr int DARK_BISHOP = 4, LIGHT_BISHOP = 5, QUEEN_KNIGHT = 6, KING_KNIGHT = 7;
constexpr int D_PAWN = 11, E_PAWN = 12;
constexpr int NO_SLOT = -1;

// A White pattern square or slot seen from Side.
template <int Side>
constexpr int sq(int whiteSquare) {
  return Side == WHITE ? whiteSquare : whiteSquare ^ 56;
}
template <int Side>
constexpr int slot(int whiteSlot) {
  return whiteSlot + sideConstants[Side].firstSlot;
}

template <int Side>
inline bool on(const SearchBoard& board, int whiteSlot, int whiteSquare) {
  return board.pieceSquare[slot<Side>(whiteSlot)] == sq<Side>(whiteSquare);
}
inline bool occupied(const SearchBoard& board, int square) { return board.board[square] != EMPTY; }
// Index groups of a board entry: a pawn or knight slot of Side (a promoted pawn stays a pawn).
template <int Side>
inline bool pawnIndexOn(const SearchBoard& board, int square) {
  return (board.board[square] & 0x18) == (0x08 | sideConstants[Side].colourBits);
}
template <int Side>
inline bool knightIndexOn(const SearchBoard& board, int square) {
  return (board.board[square] & 0x1E) == (0x06 | sideConstants[Side].colourBits);
}

// A home minor shut in: the bishop behind its unmoved pawn with the square ahead taken, or
// the knight with its natural square taken.
struct BlockedMinor {
  int8_t piece, home;
  int8_t pawn, pawnHome;  // NO_SLOT for the knights
  int8_t blocker;
  int16_t value;
};
constexpr BlockedMinor blockedMinors[] = {
    {DARK_BISHOP, C1, D_PAWN, D2, D3, BLOCKED_BISHOP},
    {LIGHT_BISHOP, F1, E_PAWN, E2, E3, BLOCKED_BISHOP},
    {QUEEN_KNIGHT, B1, NO_SLOT, 0, C3, BLOCKED_KNIGHT},
    {KING_KNIGHT, G1, NO_SLOT, 0, F3, BLOCKED_KNIGHT},
};

// The minors whose home squares say the queen came out too early.
struct Home {
  int8_t piece, square;
};
constexpr Home minorHomes[] = {{QUEEN_KNIGHT, B1}, {DARK_BISHOP, C1}, {LIGHT_BISHOP, F1}, {KING_KNIGHT, G1}};

// A corner rook and the own men that shut it in, each costing HEMMED_ROOK.
struct HemmedRook {
  int8_t rook, corner[2];
  int8_t kingSquare[2];
  Home blockers[2];
};
constexpr HemmedRook hemmedRooks[] = {
    {SHORT_ROOK, {G1, H1}, {F1, G1}, {{LIGHT_BISHOP, F1}, {KING_KNIGHT, G1}}},
    {LONG_ROOK, {A1, B1}, {B1, C1}, {{DARK_BISHOP, C1}, {QUEEN_KNIGHT, B1}}},
};

// A bishop standing in front of its centre pawn that has not moved.
struct BishopBeforePawn {
  int8_t bishop, square, pawn, pawnHome;
};
constexpr BishopBeforePawn bishopsBeforePawns[] = {{LIGHT_BISHOP, D3, D_PAWN, D2}, {DARK_BISHOP, E3, E_PAWN, E2}};

// A knight on a central square, backed by an own pawn, that no enemy pawn can chase away.
struct Outpost {
  int8_t square;
  int8_t support[2];
  int8_t enemyPawnFree[4];
  int8_t freeCount;
  int16_t value;
};
constexpr Outpost outposts[] = {
    {D6, {C5, E5}, {C7, E7}, 2, OUTPOST_DEEP},
    {E6, {D5, F5}, {D7, F7}, 2, OUTPOST_DEEP},
    {D5, {C4, E4}, {C6, E6, C7, E7}, 4, OUTPOST_CENTRE},
    {E5, {D4, F4}, {D6, F6, D7, F7}, 4, OUTPOST_CENTRE},
};

template <int Side>
int developmentBlocks(const SearchBoard& board) {
  int v = 0;
  for (const BlockedMinor& b : blockedMinors)
    if (on<Side>(board, b.piece, b.home) && (b.pawn == NO_SLOT || on<Side>(board, b.pawn, b.pawnHome)) &&
        occupied(board, sq<Side>(b.blocker)))
      v -= b.value;
  return v;
}

template <int Side>
int earlyQueen(const SearchBoard& board, const NodeRecord& node) {
  constexpr int Other = 1 - Side;
  const int queen = board.pieceSquare[slot<Side>(QUEEN_SLOT)];
  if (queen < 0 || sq<Side>(queen) <= H2) return 0;
  int home = 0;
  for (const Home& h : minorHomes) home += on<Side>(board, h.piece, h.square);
  return home > EARLY_QUEEN_MINORS_HOME ? -EARLY_QUEEN_PER_PIECE * node.pieceCount[Other] : 0;
}

template <int Side>
int castlingTerm(const NodeRecord& node) {
  const int kingSide = node.castling[sideConstants[Side].shortCastleIndex];
  const int queenSide = node.castling[sideConstants[Side].longCastleIndex];
  if (kingSide == CASTLE_ALLOWED && queenSide == CASTLE_ALLOWED) return 0;
  if (kingSide == CASTLE_DONE) return CASTLED_SHORT;
  if (queenSide == CASTLE_DONE) return CASTLED_LONG;
  return (kingSide == CASTLE_LOST ? -LOST_SHORT : 0) + (queenSide == CASTLE_LOST ? -LOST_LONG : 0);
}

template <int Side>
int hemmedRookTerm(const SearchBoard& board) {
  int v = 0;
  for (const HemmedRook& h : hemmedRooks) {
    if (!on<Side>(board, h.rook, h.corner[0]) && !on<Side>(board, h.rook, h.corner[1])) continue;
    v -= HEMMED_ROOK * (on<Side>(board, KING_SLOT, h.kingSquare[0]) + on<Side>(board, KING_SLOT, h.kingSquare[1]));
    for (const Home& b : h.blockers) v -= HEMMED_ROOK * on<Side>(board, b.piece, b.square);
  }
  return v;
}

template <int Side>
int fianchettoTerm(const SearchBoard& board) {
  const int king = board.pieceSquare[slot<Side>(KING_SLOT)];
  return on<Side>(board, LIGHT_BISHOP, G2) && pawnIndexOn<Side>(board, sq<Side>(G3)) &&
                 squareDistance[king][sq<Side>(G2)] == 1
             ? FIANCHETTO
             : 0;
}

template <int Side>
int bishopBeforePawnTerm(const SearchBoard& board) {
  int v = 0;
  for (const BishopBeforePawn& b : bishopsBeforePawns)
    if (on<Side>(board, b.bishop, b.square) && on<Side>(board, b.pawn, b.pawnHome)) v -= BISHOP_BEFORE_CENTRE_PAWN;
  return v;
}

template <int Side>
int outpostTerm(const SearchBoard& board) {
  constexpr int Other = 1 - Side;
  int v = 0;
  for (const Outpost& o : outposts) {
    if (!knightIndexOn<Side>(board, sq<Side>(o.square))) continue;
    if (!pawnIndexOn<Side>(board, sq<Side>(o.support[0])) && !pawnIndexOn<Side>(board, sq<Side>(o.support[1])))
      continue;
    bool chased = false;
    for (int i = 0; i < o.freeCount; ++i) chased = chased || pawnIndexOn<Other>(board, sq<Side>(o.enemyPawnFree[i]));
    if (!chased) v += o.value;
  }
  return v;
}

template <int Side>
int openingPatterns(const SearchBoard& board, const NodeRecord& node) {
  return castlingTerm<Side>(node) + hemmedRookTerm<Side>(board) + fianchettoTerm<Side>(board) +
         bishopBeforePawnTerm<Side>(board) + outpostTerm<Side>(board);
}

}  // namespace

int developmentBlockTerms(const SearchBoard& board, const NodeRecord&) {
  return developmentBlocks<WHITE>(board) - developmentBlocks<BLACK>(board);
}
int earlyQueenTerm(const SearchBoard& board, const NodeRecord& node) {
  return earlyQueen<WHITE>(board, node) - earlyQueen<BLACK>(board, node);
}
int openingPatternTerms(const SearchBoard& board, const NodeRecord& node) {
  return openingPatterns<WHITE>(board, node) - openingPatterns<BLACK>(board, node);
}
