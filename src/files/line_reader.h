// Bounded line reading for the text files the engine loads.
#pragma once
#include <cstdio>

enum LongLine : int {
  LONG_LINE_PIECES,   // a longer line arrives as pieces, each read as a line of its own
  LONG_LINE_DISCARD,  // the rest of a longer line is dropped
};

// Reads one line (without its newline) into buf, at most size - 1 characters.
// NUL bytes read from the file become blanks so that the text stays one string.
// Returns the number of characters stored, or -1 at the end of the file.
int readTextLine(FILE* file, char* buf, int size, LongLine mode);
