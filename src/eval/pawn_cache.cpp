/*
 * Remembers pawn scores so that evaluatePawnStructure can skip its work when a structure comes
 * back. A probe picks an entry by index, confirms it by the 64-bit lock, then checks that kings
 * and piece counts allow reuse; after a miss the caller computes the score and can store it under
 * the same probe. Until a cache is allocated, probes miss and stores do nothing. Each search
 * thread passes its own PawnCacheUse, and only pawnCacheClears is atomic.
 */
#include "eval/pawn_cache.h"

#include <cstdlib>
#include <cstring>

PawnCache pawnCache = {nullptr, 0};
std::atomic<uint32_t> pawnCacheClears{0};

namespace {

// Piece counts above this let an entry serve any king placement and either side to move.
constexpr int MANY_PIECES = 2;

// Byte offsets of the packed entry.
constexpr int LOCK_AT = 0, SCORE_AT = 8, WHITE_KING_AT = 10, BLACK_KING_AT = 11, COUNTS_AT = 12, WHITE_PASSER_AT = 13,
              BLACK_PASSER_AT = 14;

uint64_t readBytes(const uint8_t* at, int count) {
  uint64_t v = 0;
  // Starts at the highest byte because the lowest is stored first: bytes 0x34, 0x12 give 0x1234.
  for (int i = count - 1; i >= 0; --i) v = v << 8 | at[i];
  return v;
}

void writeBytes(uint8_t* at, uint64_t v, int count) {
  for (int i = 0; i < count; ++i, v >>= 8) at[i] = uint8_t(v);
}

// Three White and two Black pieces give 3 | 2 << 4 = 35; a count above 15 would lose its high
// bits.
int countByte(int whitePieces, int blackPieces) { return (whitePieces & 15) | (blackPieces & 15) << 4; }

uint64_t entryLock(const PawnCacheEntry& e) { return readBytes(e.bytes + LOCK_AT, 8); }

// White-to-move structures use even entries, Black-to-move odd ones.
uint32_t ownIndex(const PawnProbe& p, uint32_t mask) { return ((uint32_t(p.index) & ~1u) | uint32_t(p.side)) & mask; }

bool serves(const PawnCacheEntry& e, const PawnProbe& p) {
  const int stored = e.bytes[COUNTS_AT];
  const int storedWhite = stored & 15, storedBlack = stored >> 4;
  // King proximity is scored only when a side has at most two pieces, so above that, both then and
  // now, the king squares cannot change the score.
  if (p.whitePieces > MANY_PIECES && p.blackPieces > MANY_PIECES && storedWhite > MANY_PIECES &&
      storedBlack > MANY_PIECES)
    return true;
  return e.bytes[WHITE_KING_AT] == p.whiteKing && e.bytes[BLACK_KING_AT] == p.blackKing &&
         stored == countByte(p.whitePieces, p.blackPieces);
}

}  // namespace

PawnCacheRecord unpackPawnEntry(const PawnCacheEntry& e) {
  PawnCacheRecord r;
  r.lock = entryLock(e);
  // The 16-bit cast restores the sign: stored 0xFF9C reads back as -100, not 65436.
  r.score = int16_t(uint16_t(readBytes(e.bytes + SCORE_AT, 2)));
  r.whiteKing = e.bytes[WHITE_KING_AT];
  r.blackKing = e.bytes[BLACK_KING_AT];
  r.pieceCounts = e.bytes[COUNTS_AT];
  r.whitePasser = e.bytes[WHITE_PASSER_AT];
  r.blackPasser = e.bytes[BLACK_PASSER_AT];
  return r;
}

PawnCacheEntry packPawnEntry(const PawnCacheRecord& r) {
  PawnCacheEntry e;
  writeBytes(e.bytes + LOCK_AT, r.lock, 8);
  // Only scores from -32768 to 32767 survive the round trip.
  writeBytes(e.bytes + SCORE_AT, uint16_t(int16_t(r.score)), 2);
  e.bytes[WHITE_KING_AT] = uint8_t(r.whiteKing);
  e.bytes[BLACK_KING_AT] = uint8_t(r.blackKing);
  e.bytes[COUNTS_AT] = uint8_t(r.pieceCounts);
  e.bytes[WHITE_PASSER_AT] = uint8_t(r.whitePasser);
  e.bytes[BLACK_PASSER_AT] = uint8_t(r.blackPasser);
  return e;
}

bool allocateOwnPawnCache(PawnCache& cache, uint32_t entries) {
  // Frees the old block first, so cache.entry must be nullptr or come from an earlier allocation.
  // If calloc fails, the cache stays empty with mask 0.
  releaseOwnPawnCache(cache);
  cache.entry = static_cast<PawnCacheEntry*>(calloc(entries, sizeof(PawnCacheEntry)));
  if (!cache.entry) return false;
  cache.mask = entries - 1;
  return true;
}

void releaseOwnPawnCache(PawnCache& cache) {
  free(cache.entry);
  cache = {nullptr, 0};
}

void clearOwnPawnCache(PawnCache& cache) {
  // Widening before the + 1 keeps the largest mask from wrapping to zero entries.
  if (cache.entry) memset(cache.entry, 0, sizeof(PawnCacheEntry) * (size_t(cache.mask) + 1));
}

bool allocatePawnCache(uint32_t entries) {
  pawnCacheClears.fetch_add(1);
  return allocateOwnPawnCache(pawnCache, entries);
}

void releasePawnCache() { releaseOwnPawnCache(pawnCache); }

void clearPawnCache() {
  pawnCacheClears.fetch_add(1);
  clearOwnPawnCache(pawnCache);
}

bool probePawnCache(PawnCacheUse& use, const PawnProbe& p, PawnCacheResult& result) {
  const PawnCache& cache = *use.cache;
  if (!cache.entry) return false;
  ++use.counters.probes;
  const uint32_t own = ownIndex(p, cache.mask);
  const PawnCacheEntry* e = &cache.entry[own];
  // The partner is tried only on a lock mismatch; an own entry with the right lock but unsuitable
  // kings or counts is a miss.
  if (entryLock(*e) != p.lock) {
    // The other side to move of the same structure, which stored the same score when
    // both sides had pieces then and have now.
    const PawnCacheEntry& partner = cache.entry[p.side == 0 ? own + 1 : own - 1];
    const int stored = partner.bytes[COUNTS_AT];
    // Against a bare king the side to move decides whether a passer can be caught, so such scores
    // must not cross between partners.
    if (p.whitePieces == 0 || p.blackPieces == 0 || (stored & 15) == 0 || (stored >> 4) == 0 ||
        entryLock(partner) != p.lock)
      return false;
    e = &partner;
  }
  if (!serves(*e, p)) return false;
  ++use.counters.hits;
  const PawnCacheRecord r = unpackPawnEntry(*e);
  result = {r.score, r.whitePasser, r.blackPasser};
  return true;
}

void storePawnCache(const PawnCacheUse& use, const PawnProbe& p, const PawnCacheResult& result) {
  const PawnCache& cache = *use.cache;
  if (!cache.entry) return;
  cache.entry[ownIndex(p, cache.mask)] =
      packPawnEntry({p.lock, result.score, p.whiteKing, p.blackKing, countByte(p.whitePieces, p.blackPieces),
                     result.whitePasser, result.blackPasser});
}
