// Crediting the engine's book moves of a finished game with its result.
#pragma once
#include <cstddef>
#include <cstdint>

#include "board/position.h"

struct Game;

// Result points of one game for the side credited.
constexpr int BOOK_POINTS_WIN = 2;
constexpr int BOOK_POINTS_DRAW = 1;
constexpr int BOOK_POINTS_LOSS = 0;

// points: 2 the engine won, 1 draw, 0 the engine lost. Replays the game from the standard start
// up to the last book move (never past the last move made) and credits the engine's own moves
// whose positions are in the book. A game set up from a position credits nothing; no position
// is ever added.
void learnFromResult(const Game& game, int points, int engineSide);
// The key of a replayed position: the side given, castling from the position, and epSquare
// (0 none) as the game would have recorded it.
void makeReplayKey(const Position& position, int side, int epSquare, char* out, size_t size);
// Credits one game and `points` to `move` in the entry of `key`, saturating: gamesPlayed stays at
// 0xFFFF, points is not raised once above 0xFFFD. An absent key or move changes nothing.
void updateBookStats(const char* key, uint16_t move, int points);
