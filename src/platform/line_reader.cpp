#include "platform/line_reader.h"

int readTextLine(FILE* file, char* buf, int size, LongLine mode) {
  int n = 0;
  int c = EOF;
  bool any = false;
  while ((c = getc(file)) != EOF) {
    any = true;
    if (c == '\n') break;
    if (n < size - 1) {
      buf[n++] = c == '\0' ? ' ' : char(c);
      continue;
    }
    // The buffer is full: keep this character for the next piece, or drop the rest.
    if (mode == LONG_LINE_PIECES) {
      ungetc(c, file);
      break;
    }
    while ((c = getc(file)) != EOF && c != '\n') {
    }
    if (mode == LONG_LINE_REFUSE) n = LINE_TOO_LONG;
    break;
  }
  if (c == EOF && ferror(file)) {
    buf[0] = '\0';
    return LINE_READ_ERROR;
  }
  if (n == LINE_TOO_LONG) {
    buf[0] = '\0';
    return LINE_TOO_LONG;
  }
  buf[n] = '\0';
  return any ? n : LINE_END_OF_FILE;
}

int readWholeLine(FILE* file, std::string& line) {
  line.clear();
  int c = EOF;
  while ((c = getc(file)) != EOF) {
    line.push_back(c == '\0' ? ' ' : char(c));
    if (c == '\n') break;
  }
  if (c == EOF && ferror(file)) {
    line.clear();
    return LINE_READ_ERROR;
  }
  return line.empty() ? LINE_END_OF_FILE : 0;
}

const char* printableText(const char* text, char* out, size_t size) {
  size_t n = 0;
  for (const char* p = text; *p != '\0' && n + 1 < size; ++p) out[n++] = (*p >= ' ' && *p <= '~') ? *p : '?';
  out[n] = '\0';
  return out;
}
