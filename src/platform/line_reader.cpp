/*
 * Reads lines a character at a time through getc, into a fixed buffer or a growing string.
 */
#include "platform/line_reader.h"

int readTextLine(FILE* file, char* buf, int size, LongLine mode) {
  int n = 0;
  int c = EOF;
  bool any = false;
  while ((c = getc(file)) != EOF) {
    any = true;
    if (c == '\n') break;
    // One place is kept for the terminator: with size 4, "abcdef" is stored as "abc", and in
    // pieces mode the next call gives "def".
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
    break;
  }
  buf[n] = '\0';
  if (c == EOF && ferror(file)) {
    buf[0] = '\0';
    return LINE_READ_ERROR;
  }
  // An empty line gives 0, since its newline set `any`; only a call that read nothing reports the
  // end.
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
