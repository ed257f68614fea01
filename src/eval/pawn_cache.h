// Pawn cache: one pawn score per pawn structure (and king placement, when few pieces
// are left), kept in 15-byte packed entries, two neighbouring entries per pawn key.
#pragma once
#include <atomic>
#include <cstdint>

// One stored pawn score; read and written byte by byte, little-endian:
// 0..3 lock low word, 4..7 lock high word, 8..9 score (signed 16 bits),
// 10 White king, 11 Black king, 12 piece counts (White low nibble, Black high),
// 13 White's leading passer, 14 Black's leading passer (0 = none).
struct PawnCacheEntry {
  uint8_t bytes[15];
};
static_assert(sizeof(PawnCacheEntry) == 15 && alignof(PawnCacheEntry) == 1, "pawn cache entries are 15 packed bytes");

struct PawnCache {
  PawnCacheEntry* entry;  // a power of two of entries; nullptr before allocation
  uint32_t mask;          // entries - 1
};
extern PawnCache pawnCache;  // allocated with the transposition table; the main search thread's
// Counts the clears of pawnCache: a helper clears its own cache when it sees a new count.
extern std::atomic<uint32_t> pawnCacheClears;

// Probe and hit counts since start-up.
struct PawnCacheCounters {
  uint64_t probes;
  uint64_t hits;
};

// What one search thread's evaluations use of the pawn cache: the cache its probes read and
// write (pawnCache for the main search, a helper's own otherwise) and their counts. Owned by
// that thread.
struct PawnCacheUse {
  PawnCache* cache;
  PawnCacheCounters counters;
};

// The fields of an entry, unpacked.
struct PawnCacheRecord {
  uint64_t lock;
  int score;
  int whiteKing, blackKing;
  int pieceCounts;  // White in the low four bits, Black in the high four
  int whitePasser, blackPasser;
};
PawnCacheRecord unpackPawnEntry(const PawnCacheEntry& e);
PawnCacheEntry packPawnEntry(const PawnCacheRecord& r);

// Replaces the cache by `entries` zeroed entries (a power of two); false when that fails.
bool allocatePawnCache(uint32_t entries);
// The same for another thread's cache, and its release.
bool allocateOwnPawnCache(PawnCache& cache, uint32_t entries);
void releaseOwnPawnCache(PawnCache& cache);
void clearOwnPawnCache(PawnCache& cache);
void releasePawnCache();
// Zeroes every entry (nothing when the cache is not allocated).
void clearPawnCache();

// What a pawn score depends on besides the pawn structure: the pawn key, the side to
// move, the king squares and the piece counts of the node.
struct PawnProbe {
  int32_t index;  // pawnHashIndex
  uint64_t lock;  // pawnHashLock
  int side;
  int whiteKing, blackKing;
  int whitePieces, blackPieces;
};

// The result a stored entry gives back.
struct PawnCacheResult {
  int score;
  int whitePasser, blackPasser;
};

// Looks the probe up in its own entry, or in the partner entry of the other side to
// move when both sides keep pieces; true and the stored result when an entry serves it.
bool probePawnCache(PawnCacheUse& use, const PawnProbe& probe, PawnCacheResult& result);
// Writes the probe's own entry, replacing whatever it held.
void storePawnCache(const PawnCacheUse& use, const PawnProbe& probe, const PawnCacheResult& result);
