#include "board/node.h"

#include <cstring>

thread_local constinit SearchBoard searchBoard{};

void loadSearchNode(const Position& pos, NodeRecord& node) {
  memcpy(searchBoard.pieceSquare, pos.pieceSquare, sizeof searchBoard.pieceSquare);
  memcpy(searchBoard.board, pos.board, sizeof searchBoard.board);
  memcpy(searchBoard.pieceKind, pos.pieceKind, sizeof searchBoard.pieceKind);
  memcpy(searchBoard.pieceValue, pos.pieceValue, sizeof searchBoard.pieceValue);
  memcpy(node.castling, pos.castling, sizeof node.castling);
  memcpy(&node.pieceCount[0], &pos.pieceCount[0], sizeof node - offsetof(NodeRecord, pieceCount));
}
