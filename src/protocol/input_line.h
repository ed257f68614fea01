// The front end's input lines: their bound and their reading form.
#pragma once

// A line is acted on by its first 199 characters; the rest of a longer line is dropped.
constexpr int INPUT_LINE_SIZE = 200;

// Upper-cases ASCII letters in place: commands, moves and arguments are read upper-cased.
void upperCaseLine(char* line);
