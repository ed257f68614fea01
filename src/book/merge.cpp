/*
 * Joins books in memory: mergeBookFile is called once per file on the same MergedBook, and
 * writeMergedBook then writes the result. The index maps a key to its place in `entries`, so
 * entries may only be appended, never moved or removed.
 */
#include "book/merge.h"

#include <cstring>

namespace {

bool holdsMove(const BookEntry& entry, int used, uint16_t move) {
  for (int i = 0; i < used; ++i)
    if (entry.slot[i].move == move) return true;
  return false;
}

// The key as the lookup compares it: within its field, terminated or not.
std::string keyOf(const BookEntry& entry) { return std::string(entry.key, strnlen(entry.key, BOOK_KEY_SIZE)); }

}  // namespace

int mergeBookEntry(BookEntry& into, const BookEntry& from) {
  int used = usedBookSlots(into), added = 0;
  const int offered = usedBookSlots(from);
  for (int i = 0; i < offered && used < BOOK_SLOT_COUNT; ++i) {
    // `used` grows with each move taken, so a move repeated within `from` is also added once.
    if (holdsMove(into, used, from.slot[i].move)) continue;
    into.slot[used++] = from.slot[i];
    ++added;
  }
  return added;
}

int mergeBookFile(MergedBook& book, FILE* file) {
  uint8_t bytes[BOOK_ENTRY_SIZE];
  int records = 0;
  while (fread(bytes, 1, sizeof bytes, file) == sizeof bytes) {
    BookEntry entry;
    decodeBookEntry(bytes, entry);
    ++records;
    // The size before the push is the new entry's place; for a known key emplace changes nothing
    // and `at` gives the old place.
    const auto [at, fresh] = book.index.emplace(keyOf(entry), book.entries.size());
    if (fresh) {
      // Slots past the first empty one are not part of the entry.
      BookEntry clean;
      memcpy(clean.key, entry.key, BOOK_KEY_SIZE);
      for (BookMoveSlot& s : clean.slot) s = BookMoveSlot{0, 0, 0};
      book.movesAdded += mergeBookEntry(clean, entry);
      book.entries.push_back(clean);
    } else {
      book.movesAdded += mergeBookEntry(book.entries[at->second], entry);
    }
  }
  return records;
}

bool writeMergedBook(const MergedBook& book, FILE* file) {
  for (const BookEntry& entry : book.entries)
    if (!writeBookEntry(file, entry)) return false;
  // Buffered bytes may fail only now, so the flush decides too.
  return fflush(file) == 0;
}
