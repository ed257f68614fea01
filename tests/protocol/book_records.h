// The records of a book file that a protocol test left in its working directory.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "board/move_text.h"
#include "book/book_file.h"
#include "support/engine_process.h"

// The whole records of the book file at `path`.
inline std::vector<BookEntry> bookEntriesAt(const std::string& path) {
  const std::string bytes = readFile(path);
  std::vector<BookEntry> entries;
  for (size_t at = 0; at + BOOK_ENTRY_SIZE <= bytes.size(); at += BOOK_ENTRY_SIZE) {
    BookEntry e;
    decodeBookEntry(reinterpret_cast<const uint8_t*>(bytes.data() + at), e);
    entries.push_back(e);
  }
  return entries;
}

inline std::vector<BookEntry> bookEntries(const TempDir& dir) { return bookEntriesAt(dir.file(BOOK_FILE_NAME)); }

// Coordinate texts of an entry's five slots ("-" for an empty slot).
inline std::string slotMoves(const BookEntry& e) {
  std::string text;
  for (const BookMoveSlot& s : e.slot) {
    char buf[8] = "-";
    if (s.move) coordinateText(s.move, buf);
    text += std::string(text.empty() ? "" : " ") + buf;
  }
  return text;
}

// The entry of `key`, or null.
inline const BookEntry* findEntry(const std::vector<BookEntry>& entries, const std::string& key) {
  for (const BookEntry& e : entries)
    if (key == e.key) return &e;
  return nullptr;
}
