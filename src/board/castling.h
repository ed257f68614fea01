// Castling from any back-rank start (Chess960 as well as standard chess): where the game's
// castling men start, the squares a castling move needs empty and unattacked, how its rook
// moves, and how castling moves are written.
#pragma once
#include <atomic>
#include <cstdint>

#include "board/position.h"
#include "board/side_constants.h"
#include "board/tables.h"

// A castling move's wing, as an index into the start record.
constexpr int WING_SHORT = 0;
constexpr int WING_LONG = 1;

constexpr bool isCastlingMove(Move m) { return moveKind(m) == MOVE_CASTLE_SHORT || moveKind(m) == MOVE_CASTLE_LONG; }
constexpr int castlingWing(Move m) { return moveKind(m) == MOVE_CASTLE_SHORT ? WING_SHORT : WING_LONG; }
// Where king and rook stand after castling on a wing: g and f, or c and d, on the home rank.
constexpr int castledKingSquare(int side, int wing) {
  return sideConstants[side].homeRank * 8 + (wing == WING_SHORT ? 6 : 2);
}
constexpr int castledRookSquare(int side, int wing) {
  return sideConstants[side].homeRank * 8 + (wing == WING_SHORT ? 5 : 3);
}

// Where the castling men of the game start, by side and wing. Every set-up writes it (the
// front end, between searches); searches only read it. A standard game has the king on the
// e-file and the rooks in the corners: `classic` then holds and the generators take the
// fixed squares of standard chess.
struct CastlingStart {
  std::atomic<int8_t> rook[2][2];
  std::atomic<uint8_t> classic[2];
  std::atomic<Move> move[2][2];             // the castling move word: king's start to its castled square
  std::atomic<uint64_t> mustBeEmpty[2][2];  // squares that must be empty, king and rook left out
};
extern CastlingStart castlingStart;

// The standard start for both sides.
void resetCastlingStart();
// The start of `side` from its king's square and the rooks that keep a right (-1 for a wing
// without one: its rook is taken to stand in the corner).
void setCastlingStart(int side, int kingSquare, int shortRook, int longRook);

inline bool classicCastling(int side) { return castlingStart.classic[side].load(std::memory_order_relaxed) != 0; }
inline int castlingRookStart(int side, int wing) {
  return castlingStart.rook[side][wing].load(std::memory_order_relaxed);
}
inline Move castlingMoveWord(int side, int wing) {
  return castlingStart.move[side][wing].load(std::memory_order_relaxed);
}

// The rook's part of a castling move of `side`: its slot, its start and the square beside the king.
struct CastlingRook {
  int slot, corner, dest;
};
inline CastlingRook castlingRook(int side, Move move) {
  const SideConstants& c = sideConstants[side];
  const int wing = castlingWing(move);
  return {wing == WING_SHORT ? c.shortRookSlot : c.longRookSlot, castlingRookStart(side, wing),
          castledRookSquare(side, wing)};
}

// Castles on any record with the piece arrays: king and rook to their castled squares. Either
// may land where the other stood, so both are written again once both have left.
template <class Pieces>
inline void placeCastlingMen(Pieces& p, int side, Move move) {
  const CastlingRook r = castlingRook(side, move);
  const int king = sideConstants[side].kingSlot, from = moveFrom(move), to = moveTo(move);
  p.board[from] = EMPTY;
  p.board[r.corner] = EMPTY;
  p.board[to] = king;
  p.board[r.dest] = r.slot;
  p.pieceSquare[king] = to;
  p.pieceSquare[r.slot] = r.dest;
}
// Takes a castling move back on any record with the piece arrays.
template <class Pieces>
inline void unplaceCastlingMen(Pieces& p, int side, Move move) {
  const CastlingRook r = castlingRook(side, move);
  const int king = sideConstants[side].kingSlot, from = moveFrom(move), to = moveTo(move);
  p.board[to] = EMPTY;
  p.board[r.dest] = EMPTY;
  p.board[from] = king;
  p.board[r.corner] = r.slot;
  p.pieceSquare[king] = from;
  p.pieceSquare[r.slot] = r.corner;
}

// True when every square between king and rook and their castled squares is empty, king and
// rook apart.
template <int Side, int Wing, class Pieces>
inline bool castlingRoomFree(const Pieces& p) {
  const int home = sideConstants[Side].homeRank * 8;
  if (classicCastling(Side)) {
    if (Wing == WING_SHORT) return p.board[home + 5] == EMPTY && p.board[home + 6] == EMPTY;
    return p.board[home + 1] == EMPTY && p.board[home + 2] == EMPTY && p.board[home + 3] == EMPTY;
  }
  uint64_t squares = castlingStart.mustBeEmpty[Side][Wing].load(std::memory_order_relaxed);
  while (squares) {
    if (p.board[__builtin_ctzll(squares)] != EMPTY) return false;
    squares &= squares - 1;
  }
  return true;
}

// After a castling move of `side` away from the standard start has been made on `p`: true when
// a square of the king's way, from its start to its castled square, was attacked before the
// move. Lines along the home rank are read with the men where they stood before the move;
// no other line crosses the squares the move changed. The castled king's own safety after the
// move is the caller's ordinary test. Built for the Position and the piece arrays, out of line:
// the generators' hot paths stay small.
template <class Pieces>
bool castlingWayAttacked(const Pieces& p, int side, Move move);

// How the front end reads and writes castling, and whether set-ups are Chess960 ones. The
// front end sets it (UCI_Chess960, the xboard variant); the searches read it for their move
// texts.
enum CastlingNotation : int {
  CASTLING_STANDARD = 0,         // standard chess: the king's step, e1g1; FEN letters KQkq
  CASTLING_KING_TAKES_ROOK = 1,  // Chess960 over UCI: the king takes its own rook, e1h1
  CASTLING_O_O = 2,              // Chess960 over xboard: O-O and O-O-O
};
extern std::atomic<int> castlingNotation;
inline bool chess960Mode() { return castlingNotation.load(std::memory_order_relaxed) != CASTLING_STANDARD; }
// A Chess960 FEN's castling letters as the engine writes them: the rooks' files (Shredder-FEN),
// or K and Q for the outermost rooks and files for inner ones (X-FEN). Set with the position.
extern std::atomic<int> shredderLetters;
// Writes the castling letters of a Chess960 position (at most four and the terminator, "-"
// for none) from its board, kinds and castling words.
void writeChess960Castling(char* out, const int32_t* board, const int32_t* pieceKind, const int32_t* castling);
