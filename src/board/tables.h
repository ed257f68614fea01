// Move tables built once at start-up and read by generators, search and evaluation.
#pragma once
#include <cstdint>

struct StepEntry {
  int8_t target;  // -1 ends the list
  int8_t skip;    // entries from here to the end of this ray, itself included
};

struct PawnStep {
  int8_t target;  // -1 ends the list
  int8_t skip;
  int8_t flags;  // PAWN_PUSH: target must be empty; PAWN_PROMOTES: listed as four promotions
};
constexpr int8_t PAWN_PUSH = 1;
constexpr int8_t PAWN_PROMOTES = 2;

constexpr int MOVE_TABLE_ROOM = 32;

extern StepEntry moveTable[5][64][MOVE_TABLE_ROOM];  // by kind KING..KNIGHT and square
extern PawnStep pawnMoveTable[2][64][6];             // by colour and square
extern int8_t lineStep[64][64];                      // step from one square toward another, 0 if none
extern const int8_t stepKind[18];                    // by |lineStep|: 1 straight, 2 diagonal, 3 knight

constexpr int STEP_STRAIGHT = 1;
constexpr int STEP_DIAGONAL = 2;
constexpr int STEP_KNIGHT = 3;

// Builds moveTable, pawnMoveTable and lineStep; idempotent.
void initMoveTables();
