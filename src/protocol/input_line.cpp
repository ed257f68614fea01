/*
 * Reads and upper-cases the front end's input lines.
 */
#include "protocol/input_line.h"

#include <cstdio>

#include "platform/line_reader.h"

int readInputLine(char* buf, int size) {
  const int n = readTextLine(stdin, buf, size, LONG_LINE_DISCARD);
  // Zero still counts as a line; every negative result becomes -1.
  return n >= 0 ? n : -1;
}

void upperCaseLine(char* line) {
  for (char* p = line; *p; ++p)
    if (*p >= 'a' && *p <= 'z') *p = char(*p - 'a' + 'A');
}
