#include "search/ttable.h"

#include <cstdlib>
#include <cstring>

TranspositionTable transpositionTable = {nullptr, 0, 0};
uint8_t tableAge = 0;

namespace {

// One pawn cache entry for every eight table entries.
constexpr uint32_t PAWN_ENTRY_SHARE = 8;

// Each entry brings its share of the pawn cache.
uint64_t tableBytes(int n) {
  return (uint64_t(sizeof(HashEntry)) << n) + (uint64_t(sizeof(PawnCacheEntry)) << n) / PAWN_ENTRY_SHARE;
}

// Smallest table a memory setting gives: 1 MB holds 2^15 entries with their pawn cache.
constexpr int MIN_SIZED_TABLE_LOG2 = 13;

// The table and pawn cache of exactly 2^n entries, none held before; false (none held) on failure.
bool allocateExactly(int n) {
  void* memory = malloc(sizeof(HashEntry) << n);
  if (!memory) return false;
  transpositionTable.entry = static_cast<HashEntry*>(memory);
  transpositionTable.mask = uint32_t((uint64_t(1) << n) - 1);
  transpositionTable.bits = n;
  if (!allocatePawnCache(uint32_t((uint64_t(1) << n) / PAWN_ENTRY_SHARE))) {
    releaseTables();
    return false;
  }
  clearTranspositionTable();
  return true;
}

}  // namespace

int resizeTablesForMegabytes(int megabytes) {
  if (megabytes < MIN_HASH_MEGABYTES) megabytes = MIN_HASH_MEGABYTES;
  if (megabytes > MAX_HASH_MEGABYTES) megabytes = MAX_HASH_MEGABYTES;
  int n = hashLog2ForMegabytes(megabytes);
  if (n < MIN_SIZED_TABLE_LOG2) n = MIN_SIZED_TABLE_LOG2;
  const int old = transpositionTable.bits;
  // The old table goes first, so that the two never take memory together.
  releaseTables();
  if (allocateExactly(n)) return n;
  if (old > 0) allocateExactly(old);
  return -1;
}

int allocateTables(int n) {
  releaseTables();
  if (n <= 18) n = DEFAULT_TABLE_LOG2;
  if (n > MAX_TABLE_LOG2) n = MAX_TABLE_LOG2;
  void* memory = malloc(sizeof(HashEntry) << n);
  while (!memory && n > 13) {
    --n;
    memory = malloc(sizeof(HashEntry) << n);
  }
  if (!memory) return -1;
  transpositionTable.entry = static_cast<HashEntry*>(memory);
  transpositionTable.mask = (1u << n) - 1;
  transpositionTable.bits = n;
  // A table without its pawn cache is given up again, so a non-null entry pointer means that both
  // exist.
  if (!allocatePawnCache((1u << n) / PAWN_ENTRY_SHARE)) {
    releaseTables();
    return -1;
  }
  // malloc leaves its memory undefined; zeroing gives every entry the bound BOUND_EMPTY.
  clearTranspositionTable();
  return n;
}

int hashLog2ForMegabytes(int megabytes) {
  const uint64_t bytes = uint64_t(megabytes) << 20;
  int n = 0;
  while (n < 40 && tableBytes(n + 1) <= bytes) ++n;
  return n;
}

int tableMegabytes(int n) { return int((tableBytes(n) + (1u << 20) - 1) >> 20); }

bool ensureTablesAllocated() { return transpositionTable.entry != nullptr || allocateTables(0) > 0; }

void releaseTables() {
  free(transpositionTable.entry);
  transpositionTable = {nullptr, 0, 0};
  releasePawnCache();
}

void clearTranspositionTable() {
  if (transpositionTable.entry)
    memset(static_cast<void*>(transpositionTable.entry), 0, sizeof(HashEntry) * (size_t(transpositionTable.mask) + 1));
  clearPawnCache();
  tableAge = 0;
}

void nextAge() { tableAge = tableAge == 255 ? 1 : uint8_t(tableAge + 1); }

void storeEntry(HashEntry& slot, uint64_t lock, int score, uint32_t move, int bound, int depthPlies, int ply) {
  HashEntry e = loadEntry(slot);
  // The lock is not compared, so a deeper result of this search also keeps the slot against
  // another position. Equal depth is overwritten.
  if (entryBound(e) != BOUND_EMPTY && entryDepth(e) > depthPlies && e.age == tableAge) return;
  if (depthPlies < 0) depthPlies = 0;
  if (depthPlies > 63) depthPlies = 63;
  e.score = int16_t(score);
  e.move = uint16_t(move);
  // Depth is split over two bytes: 37 gives 37 & 31 = 5 here and 37 >> 5 = 1 in bit 0 of depthPly.
  e.boundDepth = uint8_t(bound | (depthPlies & 31) << 3);
  e.depthPly = uint8_t((e.depthPly & 0x80) | (depthPlies >> 5) | (ply & 63) << 1);
  e.age = tableAge;
  sealEntry(e, lock);
  saveEntry(slot, e);
}

void storeMoveOnly(HashEntry& slot, uint64_t lock, uint32_t move) {
  HashEntry e = loadEntry(slot);
  e.boundDepth = uint8_t((e.boundDepth & ~7) | BOUND_MOVE_ONLY);
  e.move = uint16_t(move);
  e.age = tableAge;
  sealEntry(e, lock);
  saveEntry(slot, e);
}

int tableUsePermille() {
  const TranspositionTable& t = transpositionTable;
  if (!t.entry) return 0;
  const uint32_t sample = t.mask + 1 < 1000 ? t.mask + 1 : 1000;
  uint32_t used = 0;
  for (uint32_t i = 0; i < sample; ++i) {
    const HashEntry e = loadEntry(t.entry[i]);
    if (entryBound(e) != BOUND_EMPTY && e.age == tableAge) ++used;
  }
  return int(used * 1000 / sample);
}
