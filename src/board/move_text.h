// Coordinate move text (e2e4, e7e8q, O-O): written for the front end and the log, read from
// the front end and game files.
#pragma once

#include "board/position.h"

// Readers look at no more than this many characters of a text.
constexpr int MOVE_TEXT_ROOM = 64;

inline bool isFileChar(char c) { return c >= 'A' && c <= 'H'; }
inline bool isRankChar(char c) { return c >= '1' && c <= '8'; }
inline bool isLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
inline bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Upper-cases a copy of at most MOVE_TEXT_ROOM - 1 characters of the text (ASCII a..z only).
void upperMoveText(const char* text, char* out);
// Writes the coordinate text of a move (4 or 5 characters and a terminator) into buf (>= 6 bytes);
// castling as the castling notation has it (e1g1, the king taking its rook e1h1, or O-O-O).
void coordinateText(Move move, char* buf);
// Reads coordinate text for `side`; 0 when the text is not a move.
Move parseCoordinateMove(const char* text, int side);
