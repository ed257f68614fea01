// The game phase: opening while development is unfinished, else by the material left.
#pragma once
#include <cstdint>

#include "board/node.h"

enum GamePhase : int {
  PHASE_OPENING = 0,
  PHASE_MIDDLEGAME = 1,
  PHASE_LATE_MIDDLEGAME = 2,
  PHASE_ENDGAME = 3,
  PHASE_PAWN_ENDING = 4,
  PHASE_PAWNLESS_ENDING = 5,
};

// Phase from the words it depends on; a stored phase other than opening skips the opening test.
int phaseFromWords(int storedPhase, const int32_t* pieceSquare, const int32_t* castling, const int32_t* pieceCount,
                   const int32_t* pawnCount);

// Phase of the node on `board` and its record; stored into node.phase.
int computePhase(const SearchBoard& board, NodeRecord& node);
