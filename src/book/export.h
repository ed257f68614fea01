// The native book as a Polyglot book, so that other programs can play it.
#pragma once
#include <cstdio>
#include <vector>

#include "book/book_file.h"
#include "book/polyglot.h"

struct Game;

struct PolyglotExport {
  std::vector<PolyglotEntry> entries;  // one a move, in the order read until written
  int positions = 0;                   // native entries with at least one move exported
  int keysRefused = 0;                 // keys that are not a legal position
  int movesRefused = 0;                // moves matching no legal move of their position
};

// The Polyglot weight of a native move: its tickets in the native choice (the untried weight,
// or the share of points won), so that both books choose alike.
uint16_t exportedWeight(const BookMoveSlot& slot);
// Adds the moves of every whole record of a native book file; `scratch` is set up from each key.
void exportNativeBook(Game& scratch, FILE* in, PolyglotExport& out);
// Writes the entries sorted by key, a key's moves by weight, highest first; false when a
// write fails.
bool writePolyglotBook(PolyglotExport& book, FILE* out);
