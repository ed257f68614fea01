#include "eval/piece_activity.h"

#include <bit>
#include <cstdint>
#include <cstdlib>
#include <initializer_list>

#include "board/side_constants.h"
#include "board/tables.h"

namespace {

// Values in the engine's unit (a pawn is 400), from the side of the piece concerned.
constexpr int TRAPPED_BISHOP = 475;
constexpr int TRAPPED_KNIGHT = 120;
constexpr int ROOK_SHUT_BY_KNIGHT = 120;
constexpr int ROOK_ON_PAWNLESS_FILE = 38;
constexpr int QUEEN_ON_PAWNLESS_FILE = 19;
constexpr int QUEEN_SHORT_OF_ROOM = 99;
constexpr int ROOK_SHORT_OF_ROOM = 70;
constexpr int BISHOP_SHORT_OF_ROOM = 50;
constexpr int CONNECTED_ROOKS = 40;
constexpr int BISHOP_PAIR = 133;
constexpr int HEAVY_PIECE_ON_LAST_RANKS = 50;
constexpr int ROOK_TRAPPED_BY_BISHOP = 200;

// Pawnless files only count while pawns stand on five to seven files.
constexpr int FEWEST_PAWN_FILES = 5;
constexpr int MOST_PAWN_FILES = 7;
// Room counts start at 8 and lose one per usable square; above 5 the piece is short of room.
constexpr int ROOM_START = 8;
constexpr int ROOM_LIMIT = 5;
// The last two ranks, seen from White: squares above 47.
constexpr int LAST_RANKS_FROM = 48;

// Slots within a side (add the side's first slot).
constexpr int QUEEN_SLOT = 1;
constexpr int ROOK_A_SLOT = 2;
constexpr int ROOK_H_SLOT = 3;
constexpr int BISHOP_C_SLOT = 4;
constexpr int BISHOP_F_SLOT = 5;
constexpr int KNIGHT_B_SLOT = 6;
constexpr int KNIGHT_G_SLOT = 7;

constexpr int COLOUR_BIT = 0x10;
constexpr int RANK_MIRROR = 56;

// One test of a board entry: (entry & mask) == pattern. The tables are written for White's
// piece; Black's twin mirrors the square's rank and flips the pattern's colour bit, which
// maps slot N to N ^ 16 and each index group to the other colour's.
// Every member is given explicitly: tables of these are compile-time constants, and default
// member initializers in such arrays have come out as zeros in the emitted data.
struct SquareTest {
  int8_t square;  // -1 ends a list
  uint8_t mask;
  uint8_t pattern;
};
constexpr SquareTest NO_TEST = {-1, 0, 0};

constexpr int8_t at(const char (&name)[3]) { return int8_t((name[0] - 'a') + 8 * (name[1] - '1')); }
constexpr SquareTest piece(int slot, const char (&sq)[3]) { return {at(sq), 0x3F, uint8_t(slot)}; }
constexpr SquareTest ownPawn(const char (&sq)[3]) { return {at(sq), 0x18, 0x08}; }
constexpr SquareTest enemyPawn(const char (&sq)[3]) { return {at(sq), 0x18, 0x18}; }
constexpr SquareTest ownKnight(const char (&sq)[3]) { return {at(sq), 0x1E, 0x06}; }
constexpr SquareTest enemyKnight(const char (&sq)[3]) { return {at(sq), 0x1E, 0x16}; }
constexpr SquareTest enemyBishop(const char (&sq)[3]) { return {at(sq), 0x1E, 0x14}; }
constexpr SquareTest ownRook(const char (&sq)[3]) { return {at(sq), 0x1E, 0x02}; }

// Alternatives: holds when any of its tests holds.
struct AnyOf {
  SquareTest tests[4];
  constexpr AnyOf() : tests{NO_TEST, NO_TEST, NO_TEST, NO_TEST} {}
  constexpr AnyOf(SquareTest a) : tests{a, NO_TEST, NO_TEST, NO_TEST} {}
  constexpr AnyOf(SquareTest a, SquareTest b) : tests{a, b, NO_TEST, NO_TEST} {}
  constexpr AnyOf(SquareTest a, SquareTest b, SquareTest c, SquareTest d) : tests{a, b, c, d} {}
};

// A trap: holds when all of its clauses hold.
struct Trap {
  AnyOf all[5];
};

// clang-format off
// A White bishop caught by a pawn it attacks (defended), or shut in behind pawns.
constexpr Trap BISHOP_TRAPS[] = {
    {{piece(5, "h7"), enemyPawn("g6"), {piece(29, "f7"), enemyBishop("f7"), piece(16, "f7"), enemyKnight("e7")}}},
    {{piece(4, "a7"), enemyPawn("b6"), {piece(26, "c7"), enemyBishop("c7"), piece(16, "c7"), enemyKnight("d7")}}},
    {{piece(5, "b3"), piece(8, "a2"), piece(10, "c2"), enemyPawn("b5"), enemyPawn("c4")}},
    {{piece(4, "g3"), piece(13, "f2"), piece(15, "h2"), enemyPawn("f4"), enemyPawn("g5")}},
    {{piece(5, "h3"), piece(14, "g2"), enemyPawn("g4"), {enemyPawn("f5"), enemyPawn("h5")}}},
};

// A White knight on the rim or deep in the enemy camp with no way back.
constexpr Trap KNIGHT_TRAPS[] = {
    {{ownKnight("h7"), piece(30, "g7"), {enemyPawn("f6"), piece(31, "h6")}}},
    {{ownKnight("a7"), piece(25, "b7"), {enemyPawn("c6"), piece(24, "a6")}}},
    {{ownKnight("a4"), ownPawn("c3"), piece(9, "b2"), {enemyPawn("b6"), enemyPawn("d6")}, {piece(24, "a7"), piece(26, "c7")}}},
    {{ownKnight("g7"), piece(29, "f7"), enemyPawn("g6")}},
    {{ownKnight("b7"), piece(26, "c7"), enemyPawn("b6")}},
    {{ownKnight("f7"), piece(30, "g7"), piece(26, "c7"), enemyPawn("f6")}},
    {{ownKnight("c7"), piece(25, "b7"), piece(29, "f7"), enemyPawn("c6")}},
    {{ownKnight("h6"), piece(29, "f7"), piece(30, "g6"), piece(31, "h5")}},
    {{ownKnight("a6"), piece(26, "c7"), piece(25, "b6"), piece(24, "a5")}},
};

// A White rook on its second rank shut in by an enemy knight and its own pawns.
constexpr Trap ROOK_KNIGHT_TRAPS[] = {
    {{ownRook("a2"), enemyKnight("b3"), ownPawn("a3"), piece(9, "b2")}},
    {{ownRook("h2"), enemyKnight("g3"), ownPawn("h3"), piece(14, "g2")}},
};

// A White rook on the seventh rank caught behind an enemy pawn and bishop.
constexpr Trap ROOK_BISHOP_TRAPS[] = {
    {{ownRook("h7"), enemyPawn("h6"), enemyBishop("g7")}},
    {{ownRook("a7"), enemyPawn("a6"), enemyBishop("b7")}},
};
// clang-format on

inline int entryAt(const SearchBoard& board, int square) { return board.board[square]; }
inline int squareOf(const SearchBoard& board, int slot) { return board.pieceSquare[slot]; }
inline bool present(const SearchBoard& board, int slot) { return squareOf(board, slot) >= 0; }

template <int Side>
constexpr int sign() {
  return Side == WHITE ? 1 : -1;
}

// True when the entry is a man of the side opposing Side (the empty marker is neither).
template <int Side>
inline bool isEnemy(int entry) {
  return Side == WHITE ? (entry & COLOUR_BIT) != 0 : entry < 16;
}

template <int Side>
bool holds(const SearchBoard& board, const SquareTest& t) {
  const int square = Side == WHITE ? t.square : t.square ^ RANK_MIRROR;
  const int pattern = Side == WHITE ? t.pattern : t.pattern ^ COLOUR_BIT;
  return (entryAt(board, square) & t.mask) == pattern;
}

template <int Side>
bool holds(const SearchBoard& board, const Trap& trap) {
  for (const AnyOf& clause : trap.all) {
    if (clause.tests[0].square < 0) break;
    bool any = false;
    for (const SquareTest& t : clause.tests) {
      if (t.square < 0) break;
      if (holds<Side>(board, t)) {
        any = true;
        break;
      }
    }
    if (!any) return false;
  }
  return true;
}

// The squares (White's view) of a table's first tests: every trap needs its piece there.
template <size_t N>
constexpr uint64_t anchorSquares(const Trap (&table)[N]) {
  uint64_t squares = 0;
  for (const Trap& trap : table) squares |= uint64_t(1) << trap.all[0].tests[0].square;
  return squares;
}

// True when one of Side's slots first..last stands on an anchor square.
template <int Side>
bool onAnchor(const SearchBoard& board, uint64_t anchors, int first, int last) {
  for (int slot = first; slot <= last; ++slot) {
    const int square = squareOf(board, slot);
    if (square >= 0 && (anchors >> (Side == WHITE ? square : square ^ RANK_MIRROR) & 1)) return true;
  }
  return false;
}

// How many of the table's traps hold for Side's pieces; the table is walked only when one
// of the slots its traps start from (first..last) stands on one of their squares.
template <int Side, const auto& Table>
int countTraps(const SearchBoard& board, int firstSlot, int lastSlot) {
  constexpr int base = sideConstants[Side].firstSlot;
  constexpr uint64_t anchors = anchorSquares(Table);
  if (!onAnchor<Side>(board, anchors, base + firstSlot, base + lastSlot)) return 0;
  int count = 0;
  for (const Trap& trap : Table) count += holds<Side>(board, trap);
  return count;
}

// Per square, the neighbour and the square beyond it in each of a set of directions
// (-1 off the board), built at compile time so the room counts read them by index.
struct Line {
  int8_t next, beyond;  // -1 off the board
};
template <int Count>
struct LineTable {
  Line lines[64][Count];
};
template <int Count>
constexpr LineTable<Count> buildLines(const int (&files)[Count], const int (&ranks)[Count]) {
  LineTable<Count> table{};
  for (int square = 0; square < 64; ++square) {
    for (int d = 0; d < Count; ++d) {
      table.lines[square][d] = {-1, -1};
      const int f1 = fileOf(square) + files[d], r1 = rankOf(square) + ranks[d];
      const int f2 = f1 + files[d], r2 = r1 + ranks[d];
      if (f1 >= 0 && f1 < 8 && r1 >= 0 && r1 < 8) table.lines[square][d].next = int8_t(8 * r1 + f1);
      if (f2 >= 0 && f2 < 8 && r2 >= 0 && r2 < 8) table.lines[square][d].beyond = int8_t(8 * r2 + f2);
    }
  }
  return table;
}
// Left, right, down, up; the four diagonals; and all eight neighbours.
constexpr int STRAIGHT_FILES[4] = {-1, 1, 0, 0}, STRAIGHT_RANKS[4] = {0, 0, -1, 1};
constexpr int DIAGONAL_FILES[4] = {-1, 1, 1, -1}, DIAGONAL_RANKS[4] = {-1, 1, -1, 1};
constexpr int AROUND_FILES[8] = {-1, 0, 1, -1, 1, -1, 0, 1}, AROUND_RANKS[8] = {-1, -1, -1, 0, 0, 1, 1, 1};
constexpr LineTable<4> STRAIGHT_LINES = buildLines(STRAIGHT_FILES, STRAIGHT_RANKS);
constexpr LineTable<4> DIAGONAL_LINES = buildLines(DIAGONAL_FILES, DIAGONAL_RANKS);
constexpr LineTable<8> NEIGHBOURS = buildLines(AROUND_FILES, AROUND_RANKS);

// Eight less the usable squares along four lines: an empty neighbour counts, and the
// square beyond it too when it exists and holds no enemy man.
template <int Side>
int roomCount(const SearchBoard& board, const LineTable<4>& table, int square) {
  int count = ROOM_START;
  for (const Line& line : table.lines[square]) {
    if (line.next < 0 || entryAt(board, line.next) != EMPTY) continue;
    --count;
    if (line.beyond >= 0 && !isEnemy<Side>(entryAt(board, line.beyond))) --count;
  }
  return count;
}

// A queen with at most two neighbours free of enemy men (off-board neighbours count as
// taken).
template <int Side>
bool queenShortOfRoom(const SearchBoard& board, int square) {
  int free = 0;
  for (const Line& line : NEIGHBOURS.lines[square]) free += line.next >= 0 && !isEnemy<Side>(entryAt(board, line.next));
  return 8 - free > ROOM_LIMIT;
}

// Trapped pieces, pawnless files and room of Side's pieces, from White's view.
template <int Side>
int trappedPieces(const SearchBoard& board, bool pawnlessFilesCount, int pawnFiles) {
  constexpr int base = sideConstants[Side].firstSlot;
  int score = -TRAPPED_BISHOP * countTraps<Side, BISHOP_TRAPS>(board, BISHOP_C_SLOT, BISHOP_F_SLOT) -
              TRAPPED_KNIGHT * countTraps<Side, KNIGHT_TRAPS>(board, KNIGHT_B_SLOT, KNIGHT_G_SLOT) -
              ROOK_SHUT_BY_KNIGHT * countTraps<Side, ROOK_KNIGHT_TRAPS>(board, ROOK_A_SLOT, ROOK_H_SLOT);

  if (pawnlessFilesCount) {
    for (int slot : {base + ROOK_H_SLOT, base + ROOK_A_SLOT})
      if (present(board, slot) && !(pawnFiles >> fileOf(squareOf(board, slot)) & 1)) score += ROOK_ON_PAWNLESS_FILE;
    if (present(board, base + QUEEN_SLOT) && !(pawnFiles >> fileOf(squareOf(board, base + QUEEN_SLOT)) & 1))
      score += QUEEN_ON_PAWNLESS_FILE;
  }

  if (present(board, base + QUEEN_SLOT) && queenShortOfRoom<Side>(board, squareOf(board, base + QUEEN_SLOT)))
    score -= QUEEN_SHORT_OF_ROOM;

  // A rook on its home rank is never short of room.
  for (int slot : {base + ROOK_H_SLOT, base + ROOK_A_SLOT}) {
    const int square = squareOf(board, slot);
    if (square >= 0 && rankOf(square) != sideConstants[Side].homeRank &&
        roomCount<Side>(board, STRAIGHT_LINES, square) > ROOM_LIMIT)
      score -= ROOK_SHORT_OF_ROOM;
  }
  for (int slot : {base + BISHOP_F_SLOT, base + BISHOP_C_SLOT})
    if (present(board, slot) && roomCount<Side>(board, DIAGONAL_LINES, squareOf(board, slot)) > ROOM_LIMIT)
      score -= BISHOP_SHORT_OF_ROOM;

  return sign<Side>() * score;
}

// Connected rooks and the bishop pair of Side, from White's view.
template <int Side>
int coordination(const SearchBoard& board) {
  constexpr int base = sideConstants[Side].firstSlot;
  int score = 0;
  const int from = squareOf(board, base + ROOK_A_SLOT), to = squareOf(board, base + ROOK_H_SLOT);
  if (from >= 0 && to >= 0) {
    const int step = lineStep[from][to];
    if (stepKind[std::abs(step)] == STEP_STRAIGHT) {
      int square = from + step;
      while (square != to && entryAt(board, square) == EMPTY) square += step;
      if (square == to) score += CONNECTED_ROOKS;
    }
  }
  if (present(board, base + BISHOP_C_SLOT) && present(board, base + BISHOP_F_SLOT)) score += BISHOP_PAIR;
  return sign<Side>() * score;
}

// Heavy pieces on the enemy's last two ranks and rooks trapped there, of Side, from
// White's view.
template <int Side>
int lateMiddlegame(const SearchBoard& board) {
  constexpr int base = sideConstants[Side].firstSlot;
  int score = 0;
  for (int slot : {base + ROOK_A_SLOT, base + ROOK_H_SLOT, base + QUEEN_SLOT}) {
    const int square = squareOf(board, slot);
    if (square >= 0 && (Side == WHITE ? square : square ^ RANK_MIRROR) >= LAST_RANKS_FROM)
      score += HEAVY_PIECE_ON_LAST_RANKS;
  }
  score -= ROOK_TRAPPED_BY_BISHOP * countTraps<Side, ROOK_BISHOP_TRAPS>(board, ROOK_A_SLOT, ROOK_H_SLOT);
  return sign<Side>() * score;
}

}  // namespace

int trappedPieceTerms(const SearchBoard& board, const NodeRecord& node) {
  const int pawnFiles = (node.pawnFileMask[WHITE] | node.pawnFileMask[BLACK]) & 0xFF;
  const int fileCount = std::popcount(unsigned(pawnFiles));
  const bool pawnlessFilesCount = fileCount >= FEWEST_PAWN_FILES && fileCount <= MOST_PAWN_FILES;
  return trappedPieces<WHITE>(board, pawnlessFilesCount, pawnFiles) +
         trappedPieces<BLACK>(board, pawnlessFilesCount, pawnFiles);
}

int pieceCoordinationTerms(const SearchBoard& board, const NodeRecord&) {
  return coordination<WHITE>(board) + coordination<BLACK>(board);
}

int lateMiddlegameTerms(const SearchBoard& board, const NodeRecord&) {
  return lateMiddlegame<WHITE>(board) + lateMiddlegame<BLACK>(board);
}
