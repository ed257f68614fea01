// Repetition tables: the game's positions (and, in the search, the current line).
#pragma once
#include <cstdint>

#include "board/position.h"

struct RepetitionEntry {
  uint32_t lockLow;
  uint32_t lockHigh;
  uint8_t count;  // times the position occurred, 0 = free
  uint8_t ply;    // 0 for game positions, search ply on the current line, REPETITION_FREE_PLY free
} __attribute__((packed));
static_assert(sizeof(RepetitionEntry) == 10, "repetition entries are 10 bytes");

constexpr uint8_t REPETITION_FREE_PLY = 255;
constexpr int REPETITION_SIZE = 16384;
constexpr int REPETITION_MASK = REPETITION_SIZE - 1;

struct RepetitionTable {
  RepetitionEntry entry[REPETITION_SIZE];
};

inline int repetitionSlot(const Position& pos, int side) { return ((pos.hashIndex & ~1) | side) & REPETITION_MASK; }

void clearRepetitionTable(RepetitionTable* table);

// Counts the position after a move: resets the table and the halfmove clock
// after an irreversible move, else advances the clock. `lockSalt` is XORed into
// the lock to tell apart positions that differ only by a possible en-passant
// capture. Returns 100 when the clock reaches 100, else the occurrence count.
int recordGamePosition(RepetitionTable* table, int side, bool reset, Position& pos, uint64_t lockSalt = 0);

// Lock salt of a position whose side to move may capture en passant on `epSquare`.
uint64_t enPassantSalt(int epSquare);
