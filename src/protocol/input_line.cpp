#include "protocol/input_line.h"

void upperCaseLine(char* line) {
  for (char* p = line; *p; ++p)
    if (*p >= 'a' && *p <= 'z') *p = char(*p - 'a' + 'A');
}
