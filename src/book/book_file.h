// The book file: 100-byte records keyed by the position's text, read and written byte by byte
// in little-endian order, found by a linear scan.
#pragma once
#include <cstdint>
#include <cstdio>

constexpr int BOOK_ENTRY_SIZE = 100;
constexpr int BOOK_KEY_SIZE = 70;  // the key and its terminator; a longer key never fits
constexpr int BOOK_SLOT_COUNT = 5;
constexpr const char* BOOK_FILE_NAME = "Quillon.bo2";

// One move of an entry and what the games credited to it.
struct BookMoveSlot {
  uint16_t gamesPlayed;
  uint16_t points;  // 2 a win, 1 a draw, 0 a loss
  uint16_t move;    // low 16 bits of the move word, 0 = empty slot
};

struct BookEntry {
  char key[BOOK_KEY_SIZE];  // NUL-terminated in entries this program writes, zeros after
  BookMoveSlot slot[BOOK_SLOT_COUNT];
};

// The used slots: they end at the first empty one.
int usedBookSlots(const BookEntry& entry);
// The record's bytes and back (offsets 0, 70 + 6i, 72 + 6i, 74 + 6i).
void decodeBookEntry(const uint8_t* bytes, BookEntry& entry);
void encodeBookEntry(const BookEntry& entry, uint8_t* bytes);
// True when a key fits the key field with its terminator (at most 69 characters).
bool bookKeyFits(const char* key);
// Zeros with the key at the start (the key is cut to the field; callers check bookKeyFits).
void freshBookEntry(const char* key, BookEntry& entry);
// Looks the key up in the file open on `fd`, reading it from the start at its current state
// (nothing buffered from an earlier scan). Found: `entry` holds it and `offset` is its start.
// Not found: `entry` is fresh and `offset` is where a new record goes (after the last whole
// record: a torn tail is treated as absent and overwritten). A stored key is compared within its
// field, terminated or not.
bool findBookRecord(int fd, const char* key, BookEntry& entry, long& offset);
// Writes the entry's 100 bytes at `offset`; false when they are not all written.
bool writeBookRecord(int fd, long offset, const BookEntry& entry);
// Cuts a torn record off the end of the file; false when the file cannot be cut.
bool cutToWholeRecords(int fd);
// findBookRecord on a stream, which is left at `offset`.
bool findBookEntry(FILE* stream, const char* key, BookEntry& entry);
// Writes the entry at the stream's position; false when the write fails.
bool writeBookEntry(FILE* stream, const BookEntry& entry);
