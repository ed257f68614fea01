// Small helpers shared by the search tests: a game set up from FEN and a
// search of it to a fixed depth.
#pragma once
#include <gtest/gtest.h>

#include "board/shared_flags.h"
#include "files/setup.h"
#include "game/game.h"
#include "game/thinking.h"
#include "search/driver.h"
#include "search/ttable.h"
#include "support/test_game.h"

struct SearchResult {
  int score;
  Move move;
  int depthReached;
  bool fromBook;
};

// Sets the test game up from a FEN (asserting success).
inline Game& gameFromFen(const char* fen) {
  Game& game = testGame();
  EXPECT_EQ(setupFromFen(game, fen), 0) << fen;
  EXPECT_EQ(game.resultState, 0) << fen;
  return game;
}

// Searches the game's position to `depth` iterations with a fresh table, within `timeMs` (as
// both the target and the hard limit).
inline SearchResult searchWithin(Game& game, int depth, int64_t timeMs) {
  EXPECT_TRUE(ensureTablesAllocated());
  clearTranspositionTable();
  engineState.postThinking.store(0);
  engineState.stopRequest.store(0);
  game.targetTime = game.maxTime = timeMs;
  game.depthLimit = depth;
  game.ponderMove = game.ponderReply = 0;
  game.lastMoveMade = 0;
  exportPosition(game, game.position);
  const ThinkResult r = think(game);
  engineState.stopRequest.store(0);
  return SearchResult{int16_t(moveKey(uint32_t(r.word))), moveCode(Move(r.word)), game.ponderDepth + 1, r.fromBook};
}

// Searches the game's position to `depth` iterations with a fresh table, without time limits.
inline SearchResult searchToDepth(Game& game, int depth) { return searchWithin(game, depth, NO_TIME_LIMIT); }
