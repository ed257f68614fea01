// Root preparation: the words and tables the evaluation reads, rebuilt before each search.
#pragma once
#include <cstdint>

#include "board/position.h"

// Piece-square tables by kind and square, rebuilt at every root (owned by the main search
// thread; every search thread reads them, constant during a search). White's pieces read
// whitePieceSquare, Black's blackPieceSquare.
extern int32_t whitePieceSquare[7][64];
extern int32_t blackPieceSquare[7][64];
// Root snapshot taken by prepareEvaluation (owned by the main search thread; every search thread reads it).
extern int32_t rootPieceCount[2];
extern int32_t rootPawnCount[2];
extern int32_t rootMaterial;

// Bonus of queens and rooks by relative rank.
extern const int32_t heavyPieceRankBonus[8];
// White pawns by square; Black reads it rank-mirrored.
extern const int32_t pawnSquareTable[64];

// Recomputes counts, values, material, pawn files, phase and piece-square balance; returns the phase.
int prepareEvaluation(Position& pos);

// Piece-square value of a king, queen, rook, bishop or knight before the phase corrections.
template <int Side>
int pieceSquareValue(int kind, int square);
inline int whitePieceSquareValue(int kind, int square) { return pieceSquareValue<WHITE>(kind, square); }
inline int blackPieceSquareValue(int kind, int square) { return pieceSquareValue<BLACK>(kind, square); }

// Applies the corrections of the position's stored phase to both tables.
void adjustPieceSquareTables(const Position& pos);
