/*
 * Converts book entries to fixed-size records and back, and finds or stores them in an open file.
 * A lookup yields an entry and an offset; writing there replaces the record found or adds a new
 * one. The descriptor functions pass that offset explicitly, while the stream functions carry it
 * as the file position, so nothing may move the stream between findBookEntry and writeBookEntry.
 */
#include "book/book_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstring>

#include "platform/regular_file.h"

namespace {

constexpr size_t BOOK_SCAN_RECORDS = 64;  // records read at once by a lookup

uint16_t readU16(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }
void writeU16(uint8_t* p, uint16_t v) {
  p[0] = uint8_t(v & 0xFF);
  p[1] = uint8_t(v >> 8);
}

constexpr int slotOffset(int i) { return BOOK_KEY_SIZE + 6 * i; }
static_assert(slotOffset(BOOK_SLOT_COUNT) == BOOK_ENTRY_SIZE, "five slots of three words after the key");

// The stored key equals `key`: the same characters up to the field's end or its terminator.
bool sameKey(const BookEntry& entry, const char* key) {
  const size_t n = strnlen(key, BOOK_KEY_SIZE + 1);
  if (n >= size_t(BOOK_KEY_SIZE)) return false;
  return memcmp(entry.key, key, n) == 0 && (n == size_t(BOOK_KEY_SIZE) || entry.key[n] == '\0');
}

}  // namespace

// No terminator is added, so a stored key that fills its field stays unterminated.
void decodeBookEntry(const uint8_t* bytes, BookEntry& entry) {
  memcpy(entry.key, bytes, BOOK_KEY_SIZE);
  for (int i = 0; i < BOOK_SLOT_COUNT; ++i) {
    const uint8_t* s = bytes + slotOffset(i);
    entry.slot[i] = BookMoveSlot{readU16(s), readU16(s + 2), readU16(s + 4)};
  }
}

void encodeBookEntry(const BookEntry& entry, uint8_t* bytes) {
  memcpy(bytes, entry.key, BOOK_KEY_SIZE);
  for (int i = 0; i < BOOK_SLOT_COUNT; ++i) {
    uint8_t* s = bytes + slotOffset(i);
    writeU16(s, entry.slot[i].gamesPlayed);
    writeU16(s + 2, entry.slot[i].points);
    writeU16(s + 4, entry.slot[i].move);
  }
}

int usedBookSlots(const BookEntry& entry) {
  int n = 0;
  while (n < BOOK_SLOT_COUNT && entry.slot[n].move != 0) ++n;
  return n;
}

bool bookKeyFits(const char* key) { return strnlen(key, BOOK_KEY_SIZE) < size_t(BOOK_KEY_SIZE); }

// Cutting at 69 characters keeps the last zero as terminator; the zeroed slots count as empty.
void freshBookEntry(const char* key, BookEntry& entry) {
  memset(&entry, 0, sizeof entry);
  const size_t n = strnlen(key, BOOK_KEY_SIZE - 1);
  memcpy(entry.key, key, n);
}

bool findBookRecord(int fd, const char* key, BookEntry& entry, long& offset) {
  uint8_t chunk[BOOK_SCAN_RECORDS * BOOK_ENTRY_SIZE];
  offset = 0;
  for (;;) {
    const size_t filled = readAt(fd, chunk, sizeof chunk, offset);
    const size_t whole = filled / BOOK_ENTRY_SIZE;
    for (size_t i = 0; i < whole; ++i) {
      decodeBookEntry(chunk + i * BOOK_ENTRY_SIZE, entry);
      if (sameKey(entry, key)) return true;
      offset += BOOK_ENTRY_SIZE;
    }
    // A short read ends the scan: a 250-byte file holds two whole records, so a miss leaves offset
    // at 200.
    if (filled < sizeof chunk) break;
  }
  freshBookEntry(key, entry);
  return false;
}

bool writeBookRecord(int fd, long offset, const BookEntry& entry) {
  uint8_t bytes[BOOK_ENTRY_SIZE];
  encodeBookEntry(entry, bytes);
  return writeAt(fd, bytes, sizeof bytes, offset);
}

bool cutToWholeRecords(int fd) {
  struct stat info;
  if (fstat(fd, &info) != 0) return false;
  return info.st_size % BOOK_ENTRY_SIZE == 0 || ftruncate(fd, info.st_size - info.st_size % BOOK_ENTRY_SIZE) == 0;
}

bool findBookEntry(FILE* stream, const char* key, BookEntry& entry) {
  // The scan reads through the descriptor, so writes still in the stream's buffer must reach the
  // file first.
  fflush(stream);
  long offset = 0;
  const bool found = findBookRecord(fileno(stream), key, entry, offset);
  fseek(stream, offset, SEEK_SET);
  return found;
}

bool writeBookEntry(FILE* stream, const BookEntry& entry) {
  uint8_t bytes[BOOK_ENTRY_SIZE];
  encodeBookEntry(entry, bytes);
  const bool ok = fwrite(bytes, 1, sizeof bytes, stream) == sizeof bytes;
  // fwrite may only have filled the buffer, so a failure can surface in the flush, which runs even
  // after a short write.
  return fflush(stream) == 0 && ok;
}
