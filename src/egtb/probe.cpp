#include "egtb/probe.h"

#include "board/position.h"
#include "egtb/access.h"

int tablebasesReady = 0;

namespace {

// Class of a kind for the material counts: pawn 0, knight 1, bishop 2, rook 3, queen 4.
constexpr int materialClass[7] = {-1, 4, 3, 2, 1, 0, 0};
// First entry of a kind in the piece arrays: king 0, queen 1, rook 4, bishop 7, knight 10, pawn 13.
constexpr int firstEntry[7] = {0, 1, 4, 7, 10, 13, 13};

void fillSide(const int32_t* pieceSquare, const int32_t* pieceKind, int firstSlot, int* squares) {
  for (int slot = firstSlot; slot < firstSlot + 16; ++slot) {
    const int sq = pieceSquare[slot];
    if (sq < 0) continue;
    const int kind = pieceKind[slot];
    if (kind < KING || kind > BLACK_PAWN) continue;
    const int start = firstEntry[kind];
    const int room = kind == KING ? 1 : kind >= WHITE_PAWN ? 4 : 3;
    for (int k = 0; k < room; ++k) {
      if (squares[start + k] < 0) {
        squares[start + k] = sq;
        break;
      }
    }
  }
}

}  // namespace

long tablebaseCacheSize(long requested) {
  constexpr long MEGABYTE = 1048576;
  if (requested < MIN_TB_CACHE_MEGABYTES * MEGABYTE) return MIN_TB_CACHE_MEGABYTES * MEGABYTE;
  if (requested > MAX_TB_CACHE_MEGABYTES * MEGABYTE) return MAX_TB_CACHE_MEGABYTES * MEGABYTE;
  return requested;
}

// The reader allocates and owns its cache; the engine gives only the size.
int initTablebases(const char* directories, long cacheBytes) {
  registerTables(directories ? directories : "");
  setTableCache(tablebaseCacheSize(cacheBytes));
  return 0;
}

void closeTablebases() { closeTableFiles(); }

int countTablebaseMaterial(TablebaseScratch& scratch, const int32_t* pieceSquare, const int32_t* pieceKind) {
  for (int& c : scratch.material) c = 0;
  int men = 0;
  for (int slot = 1; slot < 32; ++slot) {
    if (slot == 16 || pieceSquare[slot] < 0) continue;
    const int kind = pieceKind[slot];
    if (kind <= KING || kind > BLACK_PAWN) continue;
    ++scratch.material[(slot >= 16 ? 5 : 0) + materialClass[kind]];
    ++men;
  }
  return men;
}

void fillTablebasePieces(TablebaseScratch& scratch, const int32_t* pieceSquare, const int32_t* pieceKind) {
  for (int i = 0; i < 17; ++i) scratch.whiteSquares[i] = scratch.blackSquares[i] = -1;
  fillSide(pieceSquare, pieceKind, 0, scratch.whiteSquares);
  fillSide(pieceSquare, pieceKind, 16, scratch.blackSquares);
}

int probeTablebase(const TablebaseScratch& scratch, int side, int epSquare) {
  int table = findTable(scratch.material);
  if (table == 0) return TB_NO_VALUE;
  const int* first = scratch.whiteSquares;
  const int* second = scratch.blackSquares;
  int exchanged = 0;
  if (table < 0) {
    table = -table;
    first = scratch.blackSquares;
    second = scratch.whiteSquares;
    exchanged = 1;
    side = 1 - side;
  }
  if (!tableRegistered(table, side)) return TB_NO_VALUE;
  // The tables read here hold no positions known to be stored wrong: every value is
  // taken as read.
  const uint32_t index = tablePositionIndex(table, side, first, second, epSquare, exchanged);
  const int v = readTableValue(table, side, index);
  if (v == 0) return 0;
  if (v == TABLE_NO_VALUE) return TB_NO_VALUE;
  if (v == -128) return 32640;
  if (v == -127) return -32640;
  return v > 0 ? 32640 + v : v - 32640;
}
