/*
 * Splits a position into a search thread's piece arrays and the record copied per node.
 */
#include "board/node.h"

#include <cstring>

void loadSearchNode(const Position& pos, SearchBoard& board, NodeRecord& node) {
  memcpy(board.pieceSquare, pos.pieceSquare, sizeof board.pieceSquare);
  memcpy(board.board, pos.board, sizeof board.board);
  memcpy(board.pieceKind, pos.pieceKind, sizeof board.pieceKind);
  memcpy(board.pieceValue, pos.pieceValue, sizeof board.pieceValue);
  memcpy(node.castling, pos.castling, sizeof node.castling);
  // One block copy covers pieceCount to the end, so both structs must keep these fields in the
  // same order.
  memcpy(&node.pieceCount[0], &pos.pieceCount[0], sizeof node - offsetof(NodeRecord, pieceCount));
}
