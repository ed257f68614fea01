// Book building: games read from a plain source (one game of moves a line) or from PGN,
// replayed on the game, every move offered to the book.
#pragma once
#include <cstdio>

#include "board/position.h"
#include "book/verify.h"

struct Game;

constexpr int BOOK_ALGEBRAIC_ROOM = 15;  // characters of a token read as an algebraic move
constexpr int BOOK_DEFAULT_PLY_LIMIT = 999;

struct BookBuildSettings {
  bool fresh = false;                     // start a new book and exceptions file (-0)
  int plyLimit = BOOK_DEFAULT_PLY_LIMIT;  // PGN: the ply that ends a game's use; 0 or less: none
  int scoreThreshold = BOOK_DEFAULT_THRESHOLD;
  int searchSeconds = BOOK_DEFAULT_SECONDS;
  bool progress = false;  // progress lines on standard error even when it is no terminal
};

// Reads one move token at `cursor` for the game's side to move (blanks skipped first) and leaves
// the cursor after it; sets `annotation` to the last of "?!:," in the part of the token the move
// reader did not take (0 when none). 0 at the end of the line or when the token is not a move.
Move readBookToken(const Game& game, const char*& cursor, char& annotation);

// The build jobs; path "" reads standard input, source lines are read whole, however long. The
// exit status of the job: 0, or 1 when the source, the book or the exceptions file cannot be
// opened, or when a write fails and stops the job (a message on standard error; the statistics
// then count only the moves written).
int buildBookFromText(Game& game, const char* path, const BookBuildSettings& settings);
int buildBookFromPgn(Game& game, const char* path, const BookBuildSettings& settings);
