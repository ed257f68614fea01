// Move text in coordinate (e2e4, e7e8Q) and algebraic (Nf3, exd5, O-O) notation, and score text.
#pragma once
#include <cstddef>

#include "board/position.h"

// Writes the coordinate text of a move (4 or 5 characters and a terminator) into buf (>= 6 bytes).
void coordinateText(Move move, char* buf);
// Reads coordinate text for `side`; 0 when the text is not a move.
Move parseCoordinateMove(const char* text, int side);
// B 3, K 0, N 4, Q 1, R 2, else -1.
int pieceKindOfLetter(char letter);
// Appends the algebraic text of `move` and one blank, judged against the list and
// position of the side to move; appends nothing when the move is not in the list.
void algebraicText(char* buf, size_t size, Move move, const Move* list, const Position& pos);
// Reads algebraic text for `side` against its legal list; 0 when not a unique move.
Move parseAlgebraicMove(const char* text, int side, const Move* list, const Position& pos);
// Writes the text of a score in 1/400 pawn: "+0.12 ", "-MAT3 ", "+INF ", or one blank.
void scoreText(char* buf, size_t size, int score);
