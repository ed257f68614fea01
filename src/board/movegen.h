// The game generators: make a move on a Position, test the mover's king, and
// list the other colour's replies with their illegal marks.
#pragma once
#include <cstdint>

#include "board/position.h"
#include "board/side_constants.h"

// Makes `move` of colour Side (0 = none) on `pos`, then lists the other colour's
// replies into `list` (null = pure legality test, nothing written back).
// Returns the move, move | MOVE_ILLEGAL, or a STATUS_ word.
template <int Side>
uint32_t makeMove(Move* list, Move move, Position* pos);

inline uint32_t makeWhiteMove(Move* list, Move move, Position* pos) { return makeMove<WHITE>(list, move, pos); }
inline uint32_t makeBlackMove(Move* list, Move move, Position* pos) { return makeMove<BLACK>(list, move, pos); }
// The generator of the given colour.
inline uint32_t makeSideMove(int side, Move* list, Move move, Position* pos) {
  return side == WHITE ? makeWhiteMove(list, move, pos) : makeBlackMove(list, move, pos);
}

// True when square `target` is attacked by colour `attacker` on `pos`.
bool squareAttacked(const Position& pos, int target, int attacker);

// Dead draw: neither side can mate with what is left.
bool insufficientMaterial(const Position& pos);

// Puts the 32 slots on their start squares with start kinds and values, all castling allowed.
void setStartPieces(Position& pos);

// Leaves `depth` plies below a position whose side to move has `list` as its moves (the game
// generator's perft).
uint64_t perft(const Position& pos, const Move* list, int side, int depth);
