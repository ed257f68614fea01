// The position record, the move word and their constants.
#pragma once
#include <cstdint>

using Move = uint32_t;

// Squares: a1 = 0 ... h8 = 63.
constexpr int fileOf(int sq) { return sq & 7; }
constexpr int rankOf(int sq) { return sq >> 3; }

enum Side : int { WHITE = 0, BLACK = 1 };

// Slots 0..15 White, 16..31 Black; slot 32 marks an empty square.
constexpr int EMPTY = 32;
constexpr int SLOT_COUNT = 32;

// Piece kinds; pawns of the two colours are distinct kinds (kind > 4 is a pawn).
enum PieceKind : int {
  NO_KIND = -1,
  KING = 0,
  QUEEN = 1,
  ROOK = 2,
  BISHOP = 3,
  KNIGHT = 4,
  WHITE_PAWN = 5,
  BLACK_PAWN = 6
};

// Colour of a board entry: 0x00 White, 0x10 Black, 0x20 empty.
constexpr int colourBits(int entry) { return entry & 0x30; }

enum CastleState : int32_t { CASTLE_LOST = -1, CASTLE_ALLOWED = 0, CASTLE_DONE = 1 };
// Index of the castling words: interleaved by wing.
enum CastleIndex : int { WHITE_SHORT = 0, BLACK_SHORT = 1, WHITE_LONG = 2, BLACK_LONG = 3 };

// Move word layout.
constexpr Move MOVE_FROM_MASK = 0x003F;
constexpr Move MOVE_TO_MASK = 0x0FC0;
constexpr Move MOVE_SQUARES_MASK = 0x0FFF;
constexpr Move MOVE_KIND_MASK = 0x7000;
constexpr Move MOVE_ILLEGAL = 0x8000;
constexpr Move MOVE_NORMAL = 0x0000;
constexpr Move MOVE_CASTLE_SHORT = 0x1000;
constexpr Move MOVE_CASTLE_LONG = 0x2000;
constexpr Move MOVE_EN_PASSANT = 0x3000;
constexpr Move MOVE_PROMOTE_QUEEN = 0x4000;
constexpr Move MOVE_PROMOTE_ROOK = 0x5000;
constexpr Move MOVE_PROMOTE_BISHOP = 0x6000;
constexpr Move MOVE_PROMOTE_KNIGHT = 0x7000;
constexpr Move MOVE_PROMOTION_BIT = 0x4000;
constexpr int MOVE_KIND_SHIFT = 12;

constexpr Move WHITE_CASTLE_SHORT_MOVE = 0x1184;  // e1g1
constexpr Move WHITE_CASTLE_LONG_MOVE = 0x2084;   // e1c1
constexpr Move BLACK_CASTLE_SHORT_MOVE = 0x1FBC;  // e8g8
constexpr Move BLACK_CASTLE_LONG_MOVE = 0x2EBC;   // e8c8

// Generator results that are not moves.
constexpr uint32_t STATUS_CHECKMATE = 0x10000;
constexpr uint32_t STATUS_STALEMATE = 0x20000;
constexpr uint32_t STATUS_INSUFFICIENT_MATERIAL = 0x40000;

constexpr int moveFrom(Move m) { return int(m & MOVE_FROM_MASK); }
constexpr int moveTo(Move m) { return int((m & MOVE_TO_MASK) >> 6); }
constexpr Move moveKind(Move m) { return m & MOVE_KIND_MASK; }
constexpr bool isPromotion(Move m) { return (m & MOVE_PROMOTION_BIT) != 0; }
constexpr Move makeMoveWord(int from, int to, Move kind = MOVE_NORMAL) { return Move(from) | Move(to) << 6 | kind; }
// A listed move is illegal when its low 16 bits read as a negative 16-bit number.
constexpr bool isIllegalEntry(Move m) { return int16_t(uint16_t(m)) < 0; }
// The move word's halves: the low half is the move code (squares, kind, illegal
// mark), the high half a key that the lister writes (ordering key, root score).
constexpr Move moveCode(Move m) { return m & 0xFFFF; }
constexpr uint32_t moveKey(Move m) { return m >> 16; }
constexpr Move withKey(Move m, uint32_t key) { return moveCode(m) | key << 16; }
// A root or result word's key read as a signed 16-bit score, and written as one.
constexpr int16_t moveScore(Move m) { return int16_t(uint16_t(moveKey(m))); }
constexpr Move withScore(Move m, int score) { return withKey(m, uint16_t(int16_t(score))); }
// The record's lastMove word: the move code and the slot it captured (EMPTY = none).
constexpr int32_t lastMoveWord(Move m, int captured) { return int32_t(withKey(m, uint32_t(captured))); }
constexpr int lastMoveCaptured(int32_t word) { return int(moveKey(uint32_t(word))); }
// Kind a promotion move gives the pawn: queen, rook, bishop, knight.
constexpr int promotionKind(Move m) { return int((m >> MOVE_KIND_SHIFT) & 3) + QUEEN; }

// Longest list a generator can write for any position that can be set up
// (at most 16 men a side, each at most a queen's 27 moves), plus the terminator.
constexpr int MOVE_LIST_SIZE = 512;

// The position record: 189 signed 32-bit words, copied by value.
struct Position {
  int32_t pieceSquare[32];  // square of each slot, -1 if captured or absent
  int32_t board[64];        // slot on each square, EMPTY if none
  int32_t pieceKind[33];    // kind of each slot; entry 32 is -1
  int32_t castling[4];      // WHITE_SHORT, BLACK_SHORT, WHITE_LONG, BLACK_LONG
  int32_t pieceValue[33];   // material value of each slot; entry 32 is 0
  int32_t pieceCount[2];    // queens, rooks, bishops and knights on the board
  int32_t pawnCount[2];
  int32_t hashIndex;
  int32_t hashLock[2];  // low word first
  int32_t pawnHashIndex;
  int32_t pawnHashLock[2];
  int32_t phase;
  int32_t materialBalance;  // White minus Black, kings excluded
  int32_t pieceSquareBalance;
  int32_t searchPly;
  int32_t lastMove;  // low 16 bits: move; high 16 bits: captured slot
  int32_t halfmoveClock;
  int32_t pawnFileMask[2];
  int32_t nonPawnMaterial[2];
  int32_t deficitPly;
  int32_t tallyBlack;
  int32_t tallyWhite;
};
static_assert(sizeof(Position) == 189 * 4, "Position is 189 words");

// The four piece arrays of a Position (words 0..128 and 133..165), as the game
// record and the search keep them apart from the rest.
struct PieceArrays {
  int32_t pieceSquare[32];
  int32_t board[64];
  int32_t pieceKind[33];
  int32_t pieceValue[33];
};
static_assert(sizeof(PieceArrays) == 648, "the piece arrays are 162 words");

// Piece letters by kind (both pawn kinds print as P).
inline constexpr char pieceLetters[] = "KQRBNPP";

// Material value of a pawn; the other values are multiples of it or near them.
constexpr int PAWN_VALUE = 400;

// Start-up slot layout: square, kind and value of each of the 32 slots.
extern const int8_t startSquare[32];
extern const int8_t startKind[32];
extern const int16_t startValue[32];
