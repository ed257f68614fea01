// The text key of a position: board ranks 8 to 1 each ending in '/', side, castling, en passant.
#pragma once
#include <cstddef>
#include <cstdint>

struct Game;

// Longest key (eight full ranks of nine characters plus " w KQkq e3") and its terminator.
constexpr int POSITION_KEY_SIZE = 83;

// Writes the key from piece arrays, side to move, castling words and en-passant square (0 none).
void writePositionKey(char* out, size_t size, const int32_t* board, const int32_t* pieceKind, int side,
                      const int32_t* castling, int epSquare);
// Key of the game's current position.
void makePositionKey(const Game& game, char* out, size_t size);
