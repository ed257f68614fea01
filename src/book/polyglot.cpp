#include "book/polyglot.h"

#include <cstdlib>
#include <cstring>

#include "book/polyglot_random.h"
#include "game/game.h"

namespace {

constexpr int SCAN_CHUNK_ENTRIES = 256;  // entries at the start of a book whose order is checked
constexpr long SAMPLE_ENTRIES = 64;      // and entries spread over the rest of it

// The key table's man index by this engine's kind: pawn 0, knight 1, bishop 2, rook 3, queen 4,
// king 5; times two, plus one for White.
constexpr int keyManOfKind[] = {5, 4, 3, 2, 1, 0, 0};

// Promotion codes of the book's move word (1 knight ... 4 queen) and this engine's kinds.
constexpr Move promotionKinds[] = {MOVE_NORMAL, MOVE_PROMOTE_KNIGHT, MOVE_PROMOTE_BISHOP, MOVE_PROMOTE_ROOK,
                                   MOVE_PROMOTE_QUEEN};
constexpr int PROMOTION_CODES = 5;

// Squares count from a1 = 0 to h8 = 63, so e2e4 is 12 << 6 | 28 = 796.
constexpr int PG_TO_SHIFT = 0, PG_FROM_SHIFT = 6, PG_PROMOTION_SHIFT = 12;
constexpr uint16_t PG_SQUARE_MASK = 0x3F, PG_PROMOTION_MASK = 0x7;

// The king's start square and its castling targets, by side: the book writes the rook's square.
struct CastleSquares {
  int king, shortRook, longRook, shortTarget, longTarget;
  Move shortMove, longMove;
};
constexpr CastleSquares castleSquares[2] = {
    {4, 7, 0, 6, 2, WHITE_CASTLE_SHORT_MOVE, WHITE_CASTLE_LONG_MOVE},
    {60, 63, 56, 62, 58, BLACK_CASTLE_SHORT_MOVE, BLACK_CASTLE_LONG_MOVE},
};

// Slots below 16 are White's and the others Black's; EMPTY is ruled out first, as it would
// otherwise count for one of the sides.
bool isSideMan(int slot, int side) { return slot != EMPTY && (slot >= 16) == (side == BLACK); }

uint64_t readBig(const uint8_t* bytes, int n) {
  uint64_t value = 0;
  for (int i = 0; i < n; ++i) value = value << 8 | bytes[i];
  return value;
}

void writeBig(uint64_t value, uint8_t* bytes, int n) {
  for (int i = n - 1; i >= 0; --i, value >>= 8) bytes[i] = uint8_t(value & 0xFF);
}

// Entries in the file, or -1 when its size cannot be read.
long entryCount(FILE* file) {
  // The division leaves a partial entry at the end out of the count.
  if (fseek(file, 0, SEEK_END) != 0) return -1;
  const long size = ftell(file);
  return size < 0 ? -1 : size / POLYGLOT_ENTRY_SIZE;
}

bool readEntry(FILE* file, long index, PolyglotEntry& entry) {
  uint8_t bytes[POLYGLOT_ENTRY_SIZE];
  if (fseek(file, index * POLYGLOT_ENTRY_SIZE, SEEK_SET) != 0 || fread(bytes, 1, sizeof bytes, file) != sizeof bytes)
    return false;
  decodePolyglotEntry(bytes, entry);
  return true;
}

}  // namespace

void decodePolyglotEntry(const uint8_t* bytes, PolyglotEntry& entry) {
  entry.key = readBig(bytes, 8);
  entry.move = uint16_t(readBig(bytes + 8, 2));
  entry.weight = uint16_t(readBig(bytes + 10, 2));
  entry.learn = uint32_t(readBig(bytes + 12, 4));
}

void encodePolyglotEntry(const PolyglotEntry& entry, uint8_t* bytes) {
  writeBig(entry.key, bytes, 8);
  writeBig(entry.move, bytes + 8, 2);
  writeBig(entry.weight, bytes + 10, 2);
  writeBig(entry.learn, bytes + 12, 4);
}

// The comparison is case-sensitive, and a path that is nothing but the suffix does not count.
bool isPolyglotPath(const char* path) {
  const size_t n = strlen(path), suffix = strlen(POLYGLOT_SUFFIX);
  return n > suffix && strcmp(path + n - suffix, POLYGLOT_SUFFIX) == 0;
}

uint64_t polyglotKey(const int32_t* board, const int32_t* pieceKind, int side, const int32_t* castling, int epSquare) {
  uint64_t key = 0;
  for (int square = 0; square < 64; ++square) {
    const int slot = board[square];
    if (slot == EMPTY) continue;
    const int kind = pieceKind[slot];
    // Other kinds have no number in keyManOfKind and must not index it.
    if (kind < KING || kind > BLACK_PAWN) continue;
    // A white king is man 2 * 5 + 1 = 11, so on e1 (4) it takes number 64 * 11 + 4 = 708. The
    // highest, 64 * 11 + 63 = 767, ends just below the castling numbers.
    const int man = 2 * keyManOfKind[kind] + (slot < 16 ? 1 : 0);
    key ^= polyglotRandom[64 * man + square];
  }
  constexpr int rightOrder[4] = {WHITE_SHORT, WHITE_LONG, BLACK_SHORT, BLACK_LONG};
  for (int i = 0; i < 4; ++i)
    if (castling[rightOrder[i]] == CASTLE_ALLOWED) key ^= polyglotRandom[POLYGLOT_RANDOM_CASTLE + i];
  if (epSquare != 0) {
    // The double-stepped pawn stands one rank beyond the square passed, seen from the mover.
    const int pawnSquare = epSquare + (side == WHITE ? -8 : 8);
    // With White to move and e6 (44) passed, the pawn stands on e5 (36), and a white pawn on d5 or
    // f5 makes the file count. Without one the file must stay out, or the key would not match the
    // book's.
    const int ownPawn = side == WHITE ? WHITE_PAWN : BLACK_PAWN;
    bool capturer = false;
    for (int delta = -1; delta <= 1; delta += 2) {
      const int file = fileOf(pawnSquare) + delta;
      // Without this test, a step from the h-file would land on the a-file of the next rank.
      if (file < 0 || file > 7) continue;
      const int slot = board[pawnSquare + delta];
      capturer |= isSideMan(slot, side) && pieceKind[slot] == ownPawn;
    }
    if (capturer) key ^= polyglotRandom[POLYGLOT_RANDOM_EN_PASSANT + fileOf(epSquare)];
  }
  if (side == WHITE) key ^= polyglotRandom[POLYGLOT_RANDOM_TURN];
  return key;
}

uint64_t polyglotGameKey(const Game& game) {
  return polyglotKey(game.gameBoard.board, game.gameBoard.pieceKind, game.sideToMove, game.castling, game.epSquare);
}

Move movePolyglotToEngine(uint16_t move, const int32_t* board, const int32_t* pieceKind, int side) {
  const int to = (move >> PG_TO_SHIFT) & PG_SQUARE_MASK, from = (move >> PG_FROM_SHIFT) & PG_SQUARE_MASK;
  const int promotion = (move >> PG_PROMOTION_SHIFT) & PG_PROMOTION_MASK;
  const CastleSquares& c = castleSquares[side];
  const int slot = board[from];
  // Castling is settled first: from its start square a king reaches none of these targets by an
  // ordinary step, so no other king move is mistaken for it.
  if (from == c.king && isSideMan(slot, side) && pieceKind[slot] == KING) {
    // Written as the king taking its rook; the two-square step some writers use is taken too.
    if (to == c.shortRook || to == c.shortTarget) return c.shortMove;
    if (to == c.longRook || to == c.longTarget) return c.longMove;
  }
  // A pawn's diagonal step to an empty square takes en passant.
  const bool pawn = isSideMan(slot, side) && pieceKind[slot] >= WHITE_PAWN;
  // This needs the board before the move is made, while the target square is still empty.
  if (pawn && fileOf(from) != fileOf(to) && board[to] == EMPTY) return makeMoveWord(from, to, MOVE_EN_PASSANT);
  // Codes 5 to 7 lie outside promotionKinds and give a normal move.
  return makeMoveWord(from, to, promotion < PROMOTION_CODES ? promotionKinds[promotion] : MOVE_NORMAL);
}

uint16_t moveEngineToPolyglot(Move move) {
  const int from = moveFrom(move);
  int to = moveTo(move);
  const Move kind = moveKind(move);
  // The king's target becomes the corner of its rank: g1 (6) gives h1 (7), g8 (62) gives h8 (63),
  // and on the long side c8 (58) gives a8 (56).
  if (kind == MOVE_CASTLE_SHORT) to = (to & ~7) | 7;
  if (kind == MOVE_CASTLE_LONG) to = to & ~7;
  int promotion = 0;
  for (int code = 1; code < PROMOTION_CODES; ++code)
    if (isPromotion(move) && kind == promotionKinds[code]) promotion = code;
  return uint16_t(to << PG_TO_SHIFT | from << PG_FROM_SHIFT | promotion << PG_PROMOTION_SHIFT);
}

const char* polyglotFileFault(FILE* file) {
  if (fseek(file, 0, SEEK_END) != 0) return "cannot be read";
  const long size = ftell(file);
  if (size < 0) return "cannot be read";
  if (size == 0) return "is empty";
  if (size % POLYGLOT_ENTRY_SIZE != 0) return "is not a whole number of 16-byte entries (truncated?)";
  // A bounded read whatever the size: the first entries, then a sample spread evenly over the
  // rest, keys in order. A disorder elsewhere costs only misses: the binary search keeps within
  // the file.
  rewind(file);
  const long count = size / POLYGLOT_ENTRY_SIZE;
  uint8_t chunk[SCAN_CHUNK_ENTRIES * POLYGLOT_ENTRY_SIZE];
  const size_t head = size_t(count < SCAN_CHUNK_ENTRIES ? count : SCAN_CHUNK_ENTRIES);
  if (fread(chunk, POLYGLOT_ENTRY_SIZE, head, file) != head) return "cannot be read";
  uint64_t previous = 0;
  for (size_t i = 0; i < head; ++i) {
    const uint64_t key = readBig(chunk + i * POLYGLOT_ENTRY_SIZE, 8);
    if (key < previous) return "has its entries out of order";
    previous = key;
  }
  const long rest = count - long(head);
  for (long k = 1; rest > 0 && k <= SAMPLE_ENTRIES; ++k) {
    const long index = long(head) - 1 + (rest * k + SAMPLE_ENTRIES - 1) / SAMPLE_ENTRIES;
    PolyglotEntry entry;
    if (!readEntry(file, index, entry)) return "cannot be read";
    if (entry.key < previous) return "has its entries out of order";
    previous = entry.key;
  }
  return nullptr;
}

int findPolyglotEntries(FILE* file, uint64_t key, PolyglotEntry* out, int max) {
  const long count = entryCount(file);
  if (count <= 0) return 0;
  // The first entry whose key is not below `key`.
  long low = 0, high = count;
  PolyglotEntry entry;
  // Entries before `low` have smaller keys and those from `high` on do not, so the loop ends on
  // the first of several equal keys. With keys 5, 9, 9, 12 and a search for 9, it probes 2, 1 and
  // 0 and stops at 1; stopping at the first hit would lose the entry before it.
  while (low < high) {
    const long middle = low + (high - low) / 2;
    if (!readEntry(file, middle, entry)) return 0;
    if (entry.key < key) low = middle + 1;
    else high = middle;
  }
  int found = 0;
  for (long i = low; i < count && found < max; ++i) {
    // For an absent key `low` is at a larger key or at the end, so nothing is collected.
    if (!readEntry(file, i, entry) || entry.key != key) break;
    out[found++] = entry;
  }
  return found;
}

Move choosePolyglotMove(const PolyglotEntry* entries, int count, const Game& game, const Move* rootMoves,
                        int* illegal) {
  Move legal[POLYGLOT_MAX_CHOICES];
  long long weight[POLYGLOT_MAX_CHOICES];
  long long total = 0;
  int n = 0;
  for (int i = 0; i < count && i < POLYGLOT_MAX_CHOICES; ++i) {
    const Move book =
        movePolyglotToEngine(entries[i].move, game.gameBoard.board, game.gameBoard.pieceKind, game.sideToMove);
    Move found = 0;
    for (const Move* e = rootMoves; *e != 0 && found == 0; ++e)
      if (!isIllegalEntry(*e) && moveCode(*e) == book) found = book;
    if (found == 0) {
      ++*illegal;
      continue;
    }
    legal[n] = found;
    weight[n++] = entries[i].weight;
    total += entries[i].weight;
  }
  if (total <= 0) return 0;
  long long ticket = rand() % total;
  for (int i = 0; i < n; ++i) {
    ticket -= weight[i];
    if (ticket < 0) return legal[i];
  }
  return legal[n - 1];
}
