#include "protocol/input_line.h"

#include <cstdio>

#include "platform/line_reader.h"

int readInputLine(char* buf, int size) {
  const int n = readTextLine(stdin, buf, size, LONG_LINE_REFUSE);
  if (n == LINE_TOO_LONG) return INPUT_LINE_TOO_LONG;
  return n >= 0 ? n : -1;
}

void refuseLongLine(bool uci) {
  if (uci) printf("info string line too long, ignored\n");
  else printf("Error (line too long): the line was not read\n");
  fflush(stdout);
}

void upperCaseLine(char* line) {
  for (char* p = line; *p; ++p)
    if (*p >= 'a' && *p <= 'z') *p = char(*p - 'a' + 'A');
}
