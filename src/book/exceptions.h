// "Exceptions.txt": the moves that book building refused, one "[key] move score" line each, so
// that a later build refuses them again without a search.
#pragma once
#include <cstdio>

#include "board/position.h"

constexpr const char* EXCEPTIONS_FILE_NAME = "Exceptions.txt";
constexpr int EXCEPTION_LINE_PIECE = 127;  // lines are read back in pieces of this many characters
constexpr double BOOK_PAWN_UNITS = 400.0;  // scores are shown in pawns

// True when no line of the stream carries the key (the text between the line's first character
// and its first "]", compared whole).
bool isNewException(FILE* stream, const char* key);
// Appends "[key] move score\r\n", the score in pawns from the mover's point of view (internal
// units, taken as a signed 16-bit number). A torn last line (no line feed, from a run that was
// stopped while writing) is ended first so the new line stays readable. Builds sharing the file
// append one at a time, and a key listed meanwhile is not written again. False when the write
// fails; a line written in part is then taken back.
bool appendException(FILE* stream, const char* key, Move move, int score);
