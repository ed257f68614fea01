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
// Longest FEN: a key without its last '/', and two counters.
constexpr int GAME_FEN_SIZE = POSITION_KEY_SIZE + 24;
// The game's current position as a complete FEN of six fields: the key's board without its
// last '/', side, castling, en passant, the half-moves since a capture or pawn move, and the
// move number, both counted on from the start position's.
void makeGameFen(const Game& game, char* out, size_t size);
