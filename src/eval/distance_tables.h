// Evaluation tables built once at start-up: king distance and pawn-file structure.
#pragma once
#include <cstdint>

// King-move distance between two squares, max of file and rank difference (constant after start-up).
extern int32_t squareDistance[64][64];
// Pawn-file score by (whiteFiles << 8) | blackFiles, positive when White's files are better
// (constant after start-up).
extern int8_t pawnFileTable[65536];

// Builds squareDistance and pawnFileTable; idempotent.
void initDistanceTables();
