#include "board/castling.h"

CastlingStart castlingStart;
std::atomic<int> castlingNotation{CASTLING_STANDARD};
std::atomic<int> shredderLetters{0};

namespace {

// Every square from a to b, both included.
uint64_t span(int a, int b) {
  const int low = a < b ? a : b, high = a < b ? b : a;
  uint64_t squares = 0;
  for (int s = low; s <= high; ++s) squares |= uint64_t(1) << s;
  return squares;
}

}  // namespace

template <class Pieces>
bool castlingWayAttacked(const Pieces& p, int side, Move move) {
  const int other = 1 - side;
  const SideConstants& them = sideConstants[other];
  const CastlingRook r = castlingRook(side, move);
  const int kingFrom = moveFrom(move), kingTo = moveTo(move);
  const int home = sideConstants[side].homeRank * 8;
  const int first = kingFrom < kingTo ? kingFrom : kingTo, last = kingFrom < kingTo ? kingTo : kingFrom;
  for (int target = first; target <= last; ++target) {
    for (int i = them.firstSlot; i < them.firstSlot + 16; ++i) {
      const int s = p.pieceSquare[i];
      if (s < 0) continue;
      const int d = lineStep[s][target];
      if (d == 0 || d == 1 || d == -1) continue;  // along the home rank: below
      const int kind = p.pieceKind[i];
      const int step = stepKind[d < 0 ? -d : d];
      if (step == STEP_KNIGHT) {
        if (kind == KNIGHT) return true;
        continue;
      }
      const bool straight = step == STEP_STRAIGHT;
      if (kind == QUEEN || kind == (straight ? ROOK : BISHOP)) {
        int sq = s + d;
        while (sq != target && p.board[sq] == EMPTY) sq += d;
        if (sq == target) return true;
      } else if (s + d == target) {
        if (i == them.kingSlot) return true;
        if (!straight && kind == them.pawnKind && (d > 0) == (them.pawnDir > 0)) return true;
      }
    }
    for (int dir = -1; dir <= 1; dir += 2) {
      for (int sq = target + dir, distance = 1; sq >= home && sq < home + 8; sq += dir, ++distance) {
        if (sq == kingFrom || sq == r.corner) break;  // stood there before the move
        if (sq == kingTo || sq == r.dest) continue;   // empty before the move
        const int e = p.board[sq];
        if (e == EMPTY) continue;
        if (colourBits(e) == them.colourBits) {
          const int kind = p.pieceKind[e];
          if (kind == ROOK || kind == QUEEN || (e == them.kingSlot && distance == 1)) return true;
        }
        break;
      }
    }
  }
  return false;
}

template bool castlingWayAttacked(const Position&, int, Move);
template bool castlingWayAttacked(const PieceArrays&, int, Move);

void setCastlingStart(int side, int kingSquare, int shortRook, int longRook) {
  const SideConstants& c = sideConstants[side];
  const int home = c.homeRank * 8;
  const int rooks[2] = {shortRook >= 0 ? shortRook : home + 7, longRook >= 0 ? longRook : home};
  if (kingSquare < home || kingSquare >= home + 8) kingSquare = home + 4;
  for (int wing = WING_SHORT; wing <= WING_LONG; ++wing) {
    const int rook = rooks[wing];
    const int kingTo = castledKingSquare(side, wing), rookTo = castledRookSquare(side, wing);
    const uint64_t men = uint64_t(1) << kingSquare | uint64_t(1) << rook;
    castlingStart.rook[side][wing].store(int8_t(rook), std::memory_order_relaxed);
    castlingStart.mustBeEmpty[side][wing].store((span(kingSquare, kingTo) | span(rook, rookTo)) & ~men,
                                                std::memory_order_relaxed);
    castlingStart.move[side][wing].store(
        makeMoveWord(kingSquare, kingTo, wing == WING_SHORT ? MOVE_CASTLE_SHORT : MOVE_CASTLE_LONG),
        std::memory_order_relaxed);
  }
  const bool classic = kingSquare == home + 4 && rooks[WING_SHORT] == home + 7 && rooks[WING_LONG] == home;
  castlingStart.classic[side].store(classic ? 1 : 0, std::memory_order_relaxed);
}

void resetCastlingStart() {
  for (int side = WHITE; side <= BLACK; ++side) setCastlingStart(side, -1, -1, -1);
  // The start position is one the engine makes: Shredder-FEN over UCI, X-FEN over xboard.
  shredderLetters.store(castlingNotation.load(std::memory_order_relaxed) == CASTLING_KING_TAKES_ROOK ? 1 : 0);
}

void writeChess960Castling(char* out, const int32_t* board, const int32_t* pieceKind, const int32_t* castling) {
  int n = 0;
  const bool shredder = shredderLetters.load(std::memory_order_relaxed) != 0;
  for (int side = WHITE; side <= BLACK; ++side) {
    const SideConstants& c = sideConstants[side];
    for (int wing = WING_SHORT; wing <= WING_LONG; ++wing) {
      if (castling[wing == WING_SHORT ? c.shortCastleIndex : c.longCastleIndex] != CASTLE_ALLOWED) continue;
      const int rook = castlingRookStart(side, wing);
      bool outermost = true;
      const int step = wing == WING_SHORT ? 1 : -1;
      for (int sq = rook + step; sq >= c.homeRank * 8 && sq < c.homeRank * 8 + 8; sq += step) {
        const int slot = board[sq];
        if (slot != EMPTY && (slot >= 16) == (side == BLACK) && pieceKind[slot] == ROOK) outermost = false;
      }
      char letter = shredder || !outermost ? char('A' + fileOf(rook)) : (wing == WING_SHORT ? 'K' : 'Q');
      out[n++] = side == BLACK ? char(letter - 'A' + 'a') : letter;
    }
  }
  if (n == 0) out[n++] = '-';
  out[n] = '\0';
}

namespace {

// A process starts with the standard start.
const bool standardStartSet = (resetCastlingStart(), true);

}  // namespace
