/*
 * Counts occurrences of game positions in a table with one entry per slot, where a different lock
 * simply replaces the previous entry.
 */
#include "board/repetition.h"

#include "board/hashkeys.h"

void clearRepetitionTable(RepetitionTable* table) {
  for (RepetitionEntry& e : table->entry) e = RepetitionEntry{0, 0, 0, REPETITION_FREE_PLY};
}

uint64_t enPassantSalt(int epSquare) {
  // Kind 7 keys above the castling combinations are otherwise unused.
  return zobristLockKey[zobristIndex(0, 7, 16 + fileOf(epSquare))];
}

int recordGamePosition(RepetitionTable* table, int side, bool reset, Position& pos, uint64_t lockSalt) {
  if (reset) {
    clearRepetitionTable(table);
    pos.halfmoveClock = 0;
  } else {
    ++pos.halfmoveClock;
  }
  computeHashKeys(pos);
  const uint64_t lock = positionLock(pos) ^ lockSalt;
  RepetitionEntry& e = table->entry[repetitionSlot(pos, side)];
  if (e.lockLow == uint32_t(lock) && e.lockHigh == uint32_t(lock >> 32)) {
    // Stops at 255 so the byte can't wrap to 0, which means free.
    if (e.count < 255) ++e.count;
  } else {
    e.lockLow = uint32_t(lock);
    e.lockHigh = uint32_t(lock >> 32);
    e.count = 1;
    e.ply = 0;
  }
  return pos.halfmoveClock == 100 ? 100 : e.count;
}
