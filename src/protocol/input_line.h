// The front end's input lines: their bound, their reading and their reading form.
#pragma once

#include "platform/line_reader.h"

// An xboard line is read whole up to 8,191 characters (a long path in an option included); a
// longer one is refused whole, never acted on cut.
constexpr int INPUT_LINE_SIZE = 8192;
// readInputLine's answer to a line that does not fit its buffer.
constexpr int INPUT_LINE_TOO_LONG = -2;

// Reads one line of standard input into buf (at most size - 1 characters). Returns the
// characters stored, INPUT_LINE_TOO_LONG for a longer line (dropped whole, buf emptied), or -1
// at the end of input or on a read error.
int readInputLine(char* buf, int size);
// Tells the front end that a line was too long and not acted on, in the protocol's own form.
void refuseLongLine(bool uci);

// Upper-cases ASCII letters in place: commands, moves and arguments are read upper-cased.
void upperCaseLine(char* line);
