// Transposition table: 15-byte packed entries, the store rule, generations,
// table allocation and the pawn cache that is allocated with it.
#pragma once
#include <atomic>
#include <cstddef>
#include <cstdint>

#include "eval/pawn_cache.h"

// One stored search result; little-endian, packed, 15 bytes. The lock words hold the
// position's lock XORed with the data words, so that an entry torn by two threads writing
// at once matches no position.
struct HashEntry {
  uint32_t lockLow;    // lock bits 0..31 ^ (score | move << 16)
  uint32_t lockHigh;   // lock bits 32..63 ^ (boundDepth | depthPly << 8 | age << 16)
  int16_t score;       // side to move's view; mate scores relative to `ply`
  uint16_t move;       // low 16 bits of a move, 0 = none
  uint8_t boundDepth;  // bits 0..2 bound, bits 3..7 depth bits 0..4
  uint8_t depthPly;    // bit 0 depth bit 5, bits 1..6 storing ply, bit 7 kept as found
  uint8_t age;         // tableAge at the store
} __attribute__((packed));
static_assert(sizeof(HashEntry) == 15, "hash entries are 15 bytes");

enum Bound : int { BOUND_EMPTY = 0, BOUND_LOWER = 1, BOUND_UPPER = 2, BOUND_EXACT = 3, BOUND_MOVE_ONLY = 4 };

struct TranspositionTable {
  HashEntry* entry;  // 2^n entries
  uint32_t mask;     // 2^n - 1
  int bits;          // n
};

// Allocated at start-up; shared by the search threads during a search, every entry read and
// written through loadEntry and saveEntry.
extern TranspositionTable transpositionTable;

// Generation of the table, 1..255 during play, 0 right after a clear; advanced by the main
// search thread at each search (the helpers read it), reset by the command loop between searches.
extern uint8_t tableAge;

// The table's size as log2 of its entries: the default, and the largest allocated.
constexpr int DEFAULT_TABLE_LOG2 = 21;
constexpr int MAX_TABLE_LOG2 = 24;

// Allocates the table with 2^n entries (n <= 18 gives 21, above 24 gives 24,
// halved on failure down to 2^13) and the pawn cache of 2^n / 8 entries; returns the n used or -1.
int allocateTables(int n);
// Largest log2 entry count whose table and pawn cache fit in `megabytes` (a front end's
// memory setting); allocateTables then applies its own floor and cap.
int hashLog2ForMegabytes(int megabytes);
// A front end's memory setting (UCI Hash, xboard memory): 1 to MAX_HASH_MEGABYTES, each size
// honoured with the largest power of two of entries whose table and pawn cache fit in it.
constexpr int MIN_HASH_MEGABYTES = 1;
constexpr int MAX_HASH_MEGABYTES = 16384;
// Replaces the table and the pawn cache by those that fit in `megabytes` (brought into the range
// above); returns the log2 of the entries, or -1 when they cannot be allocated: the table is then
// allocated again at its old size (cleared), or left out when even that fails (the next search
// allocates the default).
int resizeTablesForMegabytes(int megabytes);
// Megabytes that the table of 2^n entries and its pawn cache take, rounded up: the memory
// setting that gives exactly that table.
int tableMegabytes(int n);
// Allocates the default size when no table exists yet; false when that fails.
bool ensureTablesAllocated();
// Releases the table and the pawn cache.
void releaseTables();
// Zeroes every entry of the table and of the pawn cache (nothing when they are not
// allocated) and resets the age.
void clearTranspositionTable();
// Advances the generation: 1, 2, ..., 255, 1, ...
void nextAge();
// Permille of the table's first thousand entries written at the current age (UCI's hashfull);
// 0 without a table.
int tableUsePermille();

inline int entryBound(const HashEntry& e) { return e.boundDepth & 7; }
inline int entryDepth(const HashEntry& e) { return (e.boundDepth >> 3) | (e.depthPly & 1) << 5; }
inline int entryPly(const HashEntry& e) { return (e.depthPly >> 1) & 63; }
inline uint32_t entryDataLow(const HashEntry& e) { return uint32_t(uint16_t(e.score)) | uint32_t(e.move) << 16; }
inline uint32_t entryDataHigh(const HashEntry& e) {
  return uint32_t(e.boundDepth) | uint32_t(e.depthPly) << 8 | uint32_t(e.age) << 16;
}
// The position lock an entry was stored for (a torn entry gives a lock of no position).
inline uint64_t entryLock(const HashEntry& e) {
  return uint64_t(e.lockLow ^ entryDataLow(e)) | uint64_t(e.lockHigh ^ entryDataHigh(e)) << 32;
}
inline bool entryLockMatches(const HashEntry& e, uint64_t lock) { return entryLock(e) == lock; }
// Sets the lock words of an entry whose data words are final.
inline void sealEntry(HashEntry& e, uint64_t lock) {
  e.lockLow = uint32_t(lock) ^ entryDataLow(e);
  e.lockHigh = uint32_t(lock >> 32) ^ entryDataHigh(e);
}

// A copy of a table entry, and the write of one: byte by byte as relaxed atomics, since
// other threads may write the entry at the same time (the lock then tells a torn copy).
inline HashEntry loadEntry(const HashEntry& slot) {
  HashEntry e;
  const uint8_t* from = reinterpret_cast<const uint8_t*>(&slot);
  uint8_t* to = reinterpret_cast<uint8_t*>(&e);
  for (size_t i = 0; i < sizeof e; ++i) to[i] = __atomic_load_n(from + i, __ATOMIC_RELAXED);
  return e;
}
inline void saveEntry(HashEntry& slot, const HashEntry& e) {
  uint8_t* to = reinterpret_cast<uint8_t*>(&slot);
  const uint8_t* from = reinterpret_cast<const uint8_t*>(&e);
  for (size_t i = 0; i < sizeof e; ++i) __atomic_store_n(to + i, from[i], __ATOMIC_RELAXED);
}
// Age usable for a score: the current search or the one before (no wrap-around).
inline bool entryAgeCurrent(const HashEntry& e) { return e.age == tableAge || e.age + 1 == int(tableAge); }

// Score of an entry for a node at `ply`: a mate score stored at another ply keeps
// its distance from the node.
inline int scoreFromEntry(const HashEntry& e, int ply) {
  const int s = e.score, shift = ply - entryPly(e);
  return s < -32000 ? s + shift : s > 32000 ? s - shift : s;
}

// White-to-move positions use even entries, Black-to-move odd ones.
inline HashEntry& tableEntry(int32_t hashIndex, int side) {
  return transpositionTable.entry[((uint32_t(hashIndex) & ~1u) | uint32_t(side)) & transpositionTable.mask];
}

// Writes an entry unless it holds a deeper result of the current search.
void storeEntry(HashEntry& slot, uint64_t lock, int score, uint32_t move, int bound, int depthPlies, int ply);
// Makes the entry a move-only one of `lock` with `move`, of the current age; its depth stays.
void storeMoveOnly(HashEntry& slot, uint64_t lock, uint32_t move);
