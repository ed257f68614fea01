// The front end's input lines: their bound, their reading and their reading form.
#pragma once

// A line is acted on by its first 199 characters; the rest of a longer line is dropped.
constexpr int INPUT_LINE_SIZE = 200;

// Reads one line of standard input into buf (at most size - 1 characters; the rest of a longer
// line is dropped, never read as a line of its own). Returns the characters stored, or -1 at
// the end of input or on a read error.
int readInputLine(char* buf, int size);
// Upper-cases ASCII letters in place: commands, moves and arguments are read upper-cased.
void upperCaseLine(char* line);
