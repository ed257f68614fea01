// Test helpers of the evaluation: set a position up from FEN, prepare it and load it
// into the tests' board and a node record.
#pragma once
#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <string>

#include "board/hashkeys.h"
#include "board/node.h"
#include "eval/draw_value.h"
#include "eval/pawn_cache.h"
#include "eval/prepare.h"
#include "files/setup.h"
#include "game/game.h"
#include "support/test_game.h"

// The board the evaluation tests load their positions into, and their use of the pawn cache.
inline SearchBoard evalBoard{};
inline PawnCacheUse evalPawns{&pawnCache, {0, 0}};

// One game record for all evaluation tests, built on first use.
inline Game& evalTestGame() { return sharedTestGame(); }

// Sets `fen` up on the test game and copies its working position with its hash keys, as the
// search hands it to the evaluation (the pawn cache is looked up by the pawn key); returns the
// side to move.
inline int setupTestPosition(const char* fen, Position& pos) {
  Game& game = evalTestGame();
  EXPECT_EQ(setupFromFen(game, fen), 0) << fen;
  pos = game.position;
  computeHashKeys(pos);
  return game.sideToMove;
}

// Sets up, prepares and loads `fen`; returns the side to move.
inline int loadFen(const char* fen, NodeRecord& node, Position* prepared = nullptr) {
  Position pos;
  const int side = setupTestPosition(fen, pos);
  prepareEvaluation(pos);
  loadSearchNode(pos, evalBoard, node);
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
  DrawSettings(int score, int side) { setDrawValue(score, side); }
  ~DrawSettings() { setDrawValue(0, WHITE); }
};
