// EDIT: setting up a position piece by piece; PRINT: the board as text.
#pragma once
#include <cstdio>

struct Game;

// Reads edit lines from `input` until "." or its end, then finishes the set-up with `side`
// to move; a board left without both kings becomes a failed set-up.
void editMode(Game& game, int side, FILE* input);
// EDIT from the command loop: standard input, the current side to move.
void runEditMode(Game& game);
// Writes the board to `out`, rank 8 first: r d t f c p, lower case White, upper case Black.
void printBoard(const Game& game, FILE* out);
// PRINT: the board on standard output.
void printGameBoard(const Game& game);
