// The search's split position: the shared piece arrays changed in place, and the
// 27-word record copied at every node. Read by the search and the evaluation.
#pragma once
#include <cstdint>

#include "board/position.h"

// Position words 0..128 and 133..165: the piece arrays, one instance during a search.
struct SearchBoard {
  int32_t pieceSquare[32];
  int32_t board[64];
  int32_t pieceKind[33];
  int32_t pieceValue[33];
};
static_assert(sizeof(SearchBoard) == 648, "SearchBoard is 162 words");

// Position words 129..132 and 166..188, copied by value at every node.
struct NodeRecord {
  int32_t castling[4];
  int32_t pieceCount[2];
  int32_t pawnCount[2];
  int32_t hashIndex;
  int32_t hashLock[2];
  int32_t pawnHashIndex;
  int32_t pawnHashLock[2];
  int32_t phase;
  int32_t materialBalance;
  int32_t pieceSquareBalance;
  int32_t searchPly;
  int32_t lastMove;
  int32_t halfmoveClock;
  int32_t pawnFileMask[2];
  int32_t nonPawnMaterial[2];
  int32_t deficitPly;
  int32_t tallyBlack;
  int32_t tallyWhite;
};
static_assert(sizeof(NodeRecord) == 27 * 4, "NodeRecord is 27 words");

extern SearchBoard searchBoard;  // owned by the search thread during a search
