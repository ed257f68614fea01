// The engine's side of tablebase probing: material signature, piece arrays and
// the conversion of the access layer's values to engine scores.
#pragma once
#include <cstdint>

constexpr int TB_NO_VALUE = 32767;

// What one probe is made of: the material signature and the men's squares. Each probing
// thread owns one.
struct TablebaseScratch {
  int material[10];      // White P N B R Q, then Black
  int whiteSquares[17];  // king, queens 1..3, rooks 4..6, bishops 7..9, knights 10..12, pawns 13..16
  int blackSquares[17];
};
extern int tablebasesReady;  // set once at start-up, cleared at exit

int initTablebases(const char* directories, long cacheBytes);
void closeTablebases();
// Men other than the kings; fills the scratch's material.
int countTablebaseMaterial(TablebaseScratch& scratch, const int32_t* pieceSquare, const int32_t* pieceKind);
void fillTablebasePieces(TablebaseScratch& scratch, const int32_t* pieceSquare, const int32_t* pieceKind);
// Score of the scratch's position for `side` to move, TB_NO_VALUE when nothing is known.
int probeTablebase(const TablebaseScratch& scratch, int side, int epSquare);
// The cache's size in megabytes: a request outside these bounds gets the nearer one.
constexpr int MIN_TB_CACHE_MEGABYTES = 1;
constexpr int MAX_TB_CACHE_MEGABYTES = 64;
// Size the cache gets for a requested size in bytes: 1 MiB to 64 MiB.
long tablebaseCacheSize(long requested);
