/*
 * Fills two Zobrist key tables from a deterministic additive generator and rebuilds a position's
 * full and pawn-only hashes by XORing one key per man. initHashKeys has to run before
 * computeHashKeys, since with zeroed tables every position would hash alike. Seeds and draw order
 * are fixed, so an extra draw before or between the fills changes the keys.
 */
#include "board/hashkeys.h"

uint32_t zobristIndexKey[1024];
uint64_t zobristLockKey[1024];

namespace {

constexpr uint32_t seedTable[55] = {
    1410651636u, 3012776752u, 3497475623u, 2892145026u, 1571949714u, 3253082284u, 3489895018u, 387949491u,
    2597396737u, 1981903553u, 3160251843u, 129444464u,  1851443344u, 4156445905u, 224604922u,  1455067070u,
    3953493484u, 1460937157u, 2528362617u, 317430674u,  3229354360u, 117491133u,  832845075u,  1961600170u,
    1321557429u, 747750121u,  545747446u,  810476036u,  503334515u,  4088144633u, 2824216555u, 3738252341u,
    3493754131u, 3672533954u, 29494241u,   1180928407u, 4213624418u, 33062851u,   3221315737u, 1145213552u,
    2957984897u, 4078668503u, 2262661702u, 65478801u,   2527208841u, 1960622036u, 315685891u,  1196037864u,
    804614524u,  1421733266u, 2017105031u, 3882325900u, 810735053u,  384606609u,  2393861397u};

struct RandomState {
  uint32_t y[55];
  int j, k;
  bool loaded;
};
RandomState randomState;  // start-up only (main thread)

}  // namespace

uint32_t nextRandom() {
  RandomState& s = randomState;
  if (!s.loaded) {
    for (int i = 0; i < 55; ++i) s.y[i] = seedTable[i];
    s.j = 23;
    s.k = 54;
    s.loaded = true;
  }
  // The sum wraps modulo 2^32 and replaces the older term. The first draw adds y[23] and y[54] and
  // stores into y[54]; the next uses 22 and 53.
  const uint32_t r = s.y[s.j] + s.y[s.k];
  s.y[s.k] = r;
  s.j = s.j == 0 ? 54 : s.j - 1;
  s.k = s.k == 0 ? 54 : s.k - 1;
  return r;
}

void initHashKeys() {
  static bool done = false;
  if (done) return;
  done = true;
  for (int i = 0; i < 1024; ++i) zobristIndexKey[i] = nextRandom();
  for (int i = 0; i < 1024; ++i) {
    // Separate statements fix the order of the two draws; the first becomes the high half.
    const uint32_t a = nextRandom();
    const uint32_t b = nextRandom();
    zobristLockKey[i] = uint64_t(a) << 32 | b;
  }
}

void computeHashKeys(Position& pos) {
  uint32_t index = 0, pawnIndex = 0;
  uint64_t lock = 0, pawnLock = 0;
  for (int slot = 0; slot < 32; ++slot) {
    const int sq = pos.pieceSquare[slot];
    if (sq < 0) continue;
    const int kind = pos.pieceKind[slot];
    // A white knight on g1 gives 64 * 4 + 6 = 262, a black one there 774.
    const int k = zobristIndex(slot >= 16, kind, sq);
    index ^= zobristIndexKey[k];
    lock ^= zobristLockKey[k];
    if (kind == WHITE_PAWN || kind == BLACK_PAWN) {
      pawnIndex ^= zobristIndexKey[k];
      pawnLock ^= zobristLockKey[k];
    }
  }
  // Each side adds exactly one castling key, even with no rights left (448 or 960). The side to
  // move is not hashed here.
  for (int black = 0; black < 2; ++black) {
    const int k = castlingKeyIndex(black, pos.castling);
    index ^= zobristIndexKey[k];
    lock ^= zobristLockKey[k];
  }
  pos.hashIndex = int32_t(index);
  pos.hashLock[0] = int32_t(uint32_t(lock));
  pos.hashLock[1] = int32_t(uint32_t(lock >> 32));
  pos.pawnHashIndex = int32_t(pawnIndex);
  pos.pawnHashLock[0] = int32_t(uint32_t(pawnLock));
  pos.pawnHashLock[1] = int32_t(uint32_t(pawnLock >> 32));
}
