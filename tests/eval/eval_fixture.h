// Test helpers of the evaluation: set a position up from FEN, prepare it and load it
// into the shared search board and a node record.
#pragma once
#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <string>

#include "board/engine_state.h"
#include "eval/prepare.h"
#include "files/setup.h"
#include "game/game.h"
#include "search/node.h"
#include "support/test_game.h"

// One game record for all evaluation tests, built on first use.
inline Game& evalTestGame() { return sharedTestGame(); }

// Copies the piece arrays of `pos` into searchBoard and its 27 record words into `node`.
inline void loadSearchNode(const Position& pos, NodeRecord& node) {
  memcpy(searchBoard.pieceSquare, pos.pieceSquare, sizeof searchBoard.pieceSquare);
  memcpy(searchBoard.board, pos.board, sizeof searchBoard.board);
  memcpy(searchBoard.pieceKind, pos.pieceKind, sizeof searchBoard.pieceKind);
  memcpy(searchBoard.pieceValue, pos.pieceValue, sizeof searchBoard.pieceValue);
  memcpy(node.castling, pos.castling, sizeof node.castling);
  node.pieceCount[0] = pos.pieceCount[0], node.pieceCount[1] = pos.pieceCount[1];
  node.pawnCount[0] = pos.pawnCount[0], node.pawnCount[1] = pos.pawnCount[1];
  node.hashIndex = pos.hashIndex;
  node.hashLock[0] = pos.hashLock[0], node.hashLock[1] = pos.hashLock[1];
  node.pawnHashIndex = pos.pawnHashIndex;
  node.pawnHashLock[0] = pos.pawnHashLock[0], node.pawnHashLock[1] = pos.pawnHashLock[1];
  node.phase = pos.phase;
  node.materialBalance = pos.materialBalance;
  node.pieceSquareBalance = pos.pieceSquareBalance;
  node.searchPly = pos.searchPly;
  node.lastMove = pos.lastMove;
  node.halfmoveClock = pos.halfmoveClock;
  node.pawnFileMask[0] = pos.pawnFileMask[0], node.pawnFileMask[1] = pos.pawnFileMask[1];
  node.nonPawnMaterial[0] = pos.nonPawnMaterial[0], node.nonPawnMaterial[1] = pos.nonPawnMaterial[1];
  node.deficitPly = pos.deficitPly;
  node.tallyBlack = pos.tallyBlack;
  node.tallyWhite = pos.tallyWhite;
}

// Sets `fen` up on the test game and copies its working position; returns the side to move.
inline int setupTestPosition(const char* fen, Position& pos) {
  Game& game = evalTestGame();
  EXPECT_EQ(setupFromFen(game, fen), 0) << fen;
  pos = game.position;
  return game.sideToMove;
}

// Sets up, prepares and loads `fen`; returns the side to move.
inline int loadFen(const char* fen, NodeRecord& node, Position* prepared = nullptr) {
  Position pos;
  const int side = setupTestPosition(fen, pos);
  prepareEvaluation(pos);
  loadSearchNode(pos, node);
  if (prepared) *prepared = pos;
  return side;
}

// The colour-mirrored twin of a FEN's board, side and castling fields.
inline std::string mirrorFen(const std::string& fen) {
  std::string fields[3];
  size_t at = 0;
  for (std::string& f : fields) {
    while (at < fen.size() && fen[at] == ' ') ++at;
    while (at < fen.size() && fen[at] != ' ') f += fen[at++];
  }
  std::string ranks[8], board;
  int r = 0;
  for (char c : fields[0]) {
    if (c == '/') ++r;
    else if (r < 8) ranks[r] += char(isupper(c) ? tolower(c) : toupper(c));
  }
  for (int i = 7; i >= 0; --i) {
    board.append(ranks[i]);
    if (i > 0) board.push_back('/');
  }
  std::string castling;
  for (char c : std::string("KQkq")) {
    const char from = char(isupper(c) ? tolower(c) : toupper(c));
    if (fields[2].find(from) != std::string::npos) castling += c;
  }
  if (castling.empty()) castling.push_back('-');
  board.append(fields[1] == "b" ? " w " : " b ");
  board.append(castling);
  return board;
}

// Restores the draw settings a test changed.
struct DrawSettings {
  DrawSettings(int score, int side) {
    engineState.drawScore.store(score);
    engineState.rootSide.store(side);
  }
  ~DrawSettings() {
    engineState.drawScore.store(0);
    engineState.rootSide.store(0);
  }
};
