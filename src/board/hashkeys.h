// Zobrist keys of a position and the additive generator that fills them.
#pragma once
#include <cstdint>

#include "board/position.h"

extern uint32_t zobristIndexKey[1024];
extern uint64_t zobristLockKey[1024];

// Key index of a man: (Black ? 512 : 0) + 64 * kind + square; kind 7 holds the castling keys.
constexpr int zobristIndex(int black, int kind, int square) { return (black ? 512 : 0) + 64 * kind + square; }
// Castling key index of one side from its two castling words.
inline int castlingKeyIndex(int black, const int32_t* castling) {
  const int c = (castling[black ? BLACK_LONG : WHITE_LONG] == CASTLE_ALLOWED ? 1 : 0) +
                (castling[black ? BLACK_SHORT : WHITE_SHORT] == CASTLE_ALLOWED ? 2 : 0);
  return zobristIndex(black, 7, c);
}

// Knuth's lagged-Fibonacci generator (lags 24 and 55) from a fixed seed table.
uint32_t nextRandom();
// Fills the key tables; runs once before any key is computed.
void initHashKeys();
// Recomputes hashIndex, hashLock, pawnHashIndex and pawnHashLock from scratch.
void computeHashKeys(Position& pos);

inline uint64_t positionLock(const Position& pos) {
  return uint64_t(uint32_t(pos.hashLock[0])) | uint64_t(uint32_t(pos.hashLock[1])) << 32;
}
