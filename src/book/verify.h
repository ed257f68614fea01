// Offering one move to the book while it is built: the source's annotations, and the short
// search that must not find the move worse than the threshold for the side that played it.
#pragma once
#include <cstdio>

#include "board/position.h"

struct Game;

constexpr int BOOK_VERIFY_OFF = 35999;       // a threshold above this accepts every new move unsearched
constexpr int BOOK_DEFAULT_THRESHOLD = 160;  // the mover may stand up to 0.4 pawn worse
constexpr int BOOK_DEFAULT_SECONDS = 5;      // length of one verification search

// Score of the game's position for its side to move after a `seconds` search.
using BookVerifier = int (*)(Game& game, int seconds);

// One build run: its files, its settings and what it counted. Owned by the build job.
struct BookBuildRun {
  FILE* book = nullptr;
  FILE* exceptions = nullptr;
  int scoreThreshold = BOOK_DEFAULT_THRESHOLD;  // accept when the opponent's score is at most this
  int searchSeconds = BOOK_DEFAULT_SECONDS;
  BookVerifier verify = nullptr;  // null: the engine's own search (think)
  int movesAdded = 0;             // stored and written
  int movesRefused = 0;           // by a search or found among the exceptions
};

// The verification search: a normal think of `seconds` on the game, thinking lines printed.
int verifyBySearch(Game& game, int seconds);

// Offers `move`, just made on the game, for the position whose key is `key` (the position before
// the move). annotation: '!' forces it as the only move, '?' removes it, ',' leaves the book
// alone, ':' or 0 offers it. Slot counters belong to their move: they travel with it when a gap
// is closed, and a newly stored move starts at zero. A key that does not fit the key field is
// never looked up or written. Builds and learning engines sharing the book take turns on each
// entry; the search runs between turns. False when the book or the exceptions file could not be
// written (a message on standard error; the book is cut back to its last whole record).
bool addBookMove(Game& game, Move move, const char* key, char annotation, BookBuildRun& run);
