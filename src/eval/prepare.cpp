#include "eval/prepare.h"

int32_t whitePieceSquare[7][64];
int32_t blackPieceSquare[7][64];
int32_t rootPieceCount[2];
int32_t rootPawnCount[2];
int32_t rootMaterial;

// Placeholder until the root preparation lands.
int prepareEvaluation(Position&) { return 0; }
