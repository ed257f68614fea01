// Merging books built apart (a long build split into parts that run side by side): each
// entry's moves join the same position's entry in the merged book.
#pragma once
#include <cstdio>
#include <string>
#include <unordered_map>
#include <vector>

#include "book/book_file.h"

// Adds the moves of `from` that `into` lacks to its free slots, in their order and with their
// counters (a move both hold keeps those of `into`); a move that finds no free slot is dropped.
// Returns the moves added.
int mergeBookEntry(BookEntry& into, const BookEntry& from);

// A book held in memory: its entries in first-written order, found by key.
struct MergedBook {
  std::vector<BookEntry> entries;
  std::unordered_map<std::string, size_t> index;
  int movesAdded = 0;
};

// Merges every whole record of a book file into `book` (a torn tail is left out, as the
// lookup leaves it); new keys come after the ones it holds. Returns the records read.
int mergeBookFile(MergedBook& book, FILE* file);
// Writes the book's entries; false when a write fails.
bool writeMergedBook(const MergedBook& book, FILE* file);
