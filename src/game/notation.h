// Algebraic move text (Nf3, exd5, O-O); the coordinate and score texts come with it.
#pragma once
#include <cstddef>

#include "board/move_text.h"
#include "board/position.h"
#include "search/score_text.h"

// B 3, K 0, N 4, Q 1, R 2, else -1.
int pieceKindOfLetter(char letter);
// Appends the algebraic text of `move` and one blank, judged against the list and
// position of the side to move; appends nothing when the move is not in the list.
void algebraicText(char* buf, size_t size, Move move, const Move* list, const Position& pos);
// Reads algebraic text for `side` against its legal list; 0 when not a unique move.
Move parseAlgebraicMove(const char* text, int side, const Move* list, const Position& pos);
