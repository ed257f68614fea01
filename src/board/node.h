// The search's split position: the piece arrays changed in place (one board per search
// thread), and the 27-word record copied at every node. Read by the search and the evaluation.
#pragma once
#include <cstddef>
#include <cstdint>

#include "board/position.h"

// A search thread keeps the piece arrays once and changes them in place.
using SearchBoard = PieceArrays;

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
// After castling, the record's words follow the Position's from pieceCount to the end.
static_assert(sizeof(Position) - offsetof(Position, pieceCount) ==
                  sizeof(NodeRecord) - offsetof(NodeRecord, pieceCount),
              "the record's tail mirrors the Position's");

// Loads the piece arrays of `pos` into `board` and its 27 record words into `node`.
void loadSearchNode(const Position& pos, SearchBoard& board, NodeRecord& node);
