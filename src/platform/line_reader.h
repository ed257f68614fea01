// Line reading for the text files the engine loads and for its input: bounded, or whole.
#pragma once
#include <cstdio>
#include <string>

enum LongLine : int {
  LONG_LINE_PIECES,   // a longer line arrives as pieces, each read as a line of its own
  LONG_LINE_DISCARD,  // the rest of a longer line is dropped
  LONG_LINE_REFUSE,   // a longer line is dropped whole: LINE_TOO_LONG, the buffer emptied
};

// Results of readTextLine besides a character count.
constexpr int LINE_END_OF_FILE = -1;
constexpr int LINE_READ_ERROR = -2;
constexpr int LINE_TOO_LONG = -3;

// Reads one line (without its newline) into buf, at most size - 1 characters.
// NUL bytes read from the file become blanks so that the text stays one string.
// Returns the number of characters stored, LINE_END_OF_FILE at the end of the file,
// LINE_READ_ERROR when reading fails (what the line held so far is dropped), or under
// LONG_LINE_REFUSE LINE_TOO_LONG for a line that does not fit.
int readTextLine(FILE* file, char* buf, int size, LongLine mode);
// Reads one line whole, however long, into `line`, its line feed kept when it has one; NUL bytes
// read as blanks. 0 when a line was read, LINE_END_OF_FILE at the end of the file, or
// LINE_READ_ERROR when reading fails (what the line held so far is dropped).
int readWholeLine(FILE* file, std::string& line);
// Copies `text` for echoing back to a front end: bytes outside printable ASCII become '?'.
// Cut to the buffer; returns `out`.
const char* printableText(const char* text, char* out, size_t size);
