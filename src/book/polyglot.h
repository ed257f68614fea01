// Polyglot opening books (.bin): 16-byte big-endian entries sorted by a 64-bit position key,
// found by binary search; read for play, written by the export tool, never learned into.
#pragma once
#include <cstdint>
#include <cstdio>

#include "board/position.h"

struct Game;

constexpr int POLYGLOT_ENTRY_SIZE = 16;
constexpr const char* POLYGLOT_SUFFIX = ".bin";
// Entries of one key taken into a choice; a position has fewer legal moves.
constexpr int POLYGLOT_MAX_CHOICES = 256;

struct PolyglotEntry {
  uint64_t key;
  uint16_t move;    // to square bits 0-5, from square bits 6-11, promotion bits 12-14
  uint16_t weight;  // chosen in proportion to it
  uint32_t learn;
};

// The entry's bytes and back, big-endian.
void decodePolyglotEntry(const uint8_t* bytes, PolyglotEntry& entry);
void encodePolyglotEntry(const PolyglotEntry& entry, uint8_t* bytes);

// A book path ending in ".bin" names a Polyglot book.
bool isPolyglotPath(const char* path);

// The key of a position: its men, the castling rights still allowed, the en-passant file when
// the side to move has a pawn beside the double-stepped one (epSquare is the square passed,
// 0 none), and the side.
uint64_t polyglotKey(const int32_t* board, const int32_t* pieceKind, int side, const int32_t* castling, int epSquare);
uint64_t polyglotGameKey(const Game& game);

// A book move as this engine's move code for the position (from square, to square and kind):
// the king taking its own rook from its start square becomes the castling move, a pawn's
// diagonal step to an empty square the en-passant capture. Legality is not checked.
Move movePolyglotToEngine(uint16_t move, const int32_t* board, const int32_t* pieceKind, int side);
// This engine's move code as the book writes it (castling as the king taking its rook).
uint16_t moveEngineToPolyglot(Move move);

// Null when the open file is a usable book: whole entries, at least one, keys in order among
// the first 256 and a sample of 64 spread over the rest (a bounded read of any size of book);
// otherwise what is wrong with it.
const char* polyglotFileFault(FILE* file);
// The entries of `key`, at most `max`, found by binary search; their count.
int findPolyglotEntries(FILE* file, uint64_t key, PolyglotEntry* out, int max);

// A weighted random choice (rand) among the entries whose move is a legal root move; the root
// list's move code, or 0 when none has weight. `illegal` counts the entries that were skipped.
Move choosePolyglotMove(const PolyglotEntry* entries, int count, const Game& game, const Move* rootMoves, int* illegal);
