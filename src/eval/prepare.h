// Root preparation: the words and tables the evaluation reads, rebuilt before each search.
#pragma once
#include <cstdint>

#include "board/position.h"

// Piece-square tables by kind and square, rebuilt at every root (constant during a search).
extern int32_t whitePieceSquare[7][64];
extern int32_t blackPieceSquare[7][64];
// Root snapshot.
extern int32_t rootPieceCount[2];
extern int32_t rootPawnCount[2];
extern int32_t rootMaterial;

// Recomputes counts, values, material, pawn files, phase and piece-square balance; returns the phase.
int prepareEvaluation(Position& pos);
