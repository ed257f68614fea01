#include "book/exceptions.h"

#include <cstdint>
#include <cstring>

#include "board/move_text.h"

bool isNewException(FILE* stream, const char* key) {
  rewind(stream);
  char line[EXCEPTION_LINE_PIECE + 1];
  while (fgets(line, sizeof line, stream)) {
    char* close = strchr(line, ']');
    if (!close) continue;
    *close = '\0';
    if (line[0] != '\0' && strcmp(line + 1, key) == 0) return false;
  }
  clearerr(stream);
  return true;
}

bool appendException(FILE* stream, const char* key, Move move, int score) {
  bool ok = true;
  if (fseek(stream, 0, SEEK_END) == 0 && ftell(stream) > 0) {
    fseek(stream, -1, SEEK_END);
    const int last = fgetc(stream);
    fseek(stream, 0, SEEK_END);
    if (last != '\n') ok = fputs("\r\n", stream) >= 0;
  }
  char text[8];
  coordinateText(move, text);
  ok = fprintf(stream, "[%s] %s %g\r\n", key, text, double(int16_t(score)) / 400.0) > 0 && ok;
  return fflush(stream) == 0 && ok;
}
