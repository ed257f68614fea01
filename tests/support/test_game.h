// A shared game for unit tests: set up by FEN (or the start position) on demand.
#pragma once
#include "game/game.h"

// The one test game, built on first use and otherwise left as it is.
Game& sharedTestGame();
// The test game as a new game with its moves listed.
Game& testGame();
// The test game set up from a FEN (which must be accepted), or the start position for null.
Game& testGameAt(const char* fen);
// Legal entries in the game's list.
int legalCount(const Game& game);
// Square of a1 = 0 ... h8 = 63 from text such as "e1".
constexpr int sq(const char* name) { return (name[0] - 'a') + 8 * (name[1] - '1'); }
