#include "book/exceptions.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>

#include "board/move_text.h"
#include "game/position_key.h"
#include "platform/file_lock.h"
#include "platform/regular_file.h"

namespace {

// Room for a torn line's end, the bracketed key, the move and the score.
constexpr int EXCEPTION_TEXT_SIZE = POSITION_KEY_SIZE + 48;

}  // namespace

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
  const int fd = fileno(stream);
  // Builds sharing the file append one at a time, each at the end as it stands then (a file
  // system without locks still gets the line).
  lockFile(fd, LOCK_WAIT_FOREVER);
  // Another build may have refused the same move meanwhile.
  if (!isNewException(stream, key)) {
    unlockFile(fd);
    return true;
  }
  struct stat info;
  bool ok = fstat(fd, &info) == 0;
  const long end = ok ? long(info.st_size) : 0;
  char last = '\n';
  if (ok && end > 0) ok = readAt(fd, &last, 1, end - 1) == 1;
  char moveText[8];
  coordinateText(move, moveText);
  char text[EXCEPTION_TEXT_SIZE];
  const int n = snprintf(text, sizeof text, "%s[%s] %s %g\r\n", last == '\n' ? "" : "\r\n", key, moveText,
                         double(int16_t(score)) / BOOK_PAWN_UNITS);
  ok = ok && n > 0 && n < EXCEPTION_TEXT_SIZE && writeAt(fd, text, size_t(n), end);
  // A line written in part is taken back, so that the file still ends with a whole line.
  if (!ok && ftruncate(fd, end) != 0) ok = false;
  unlockFile(fd);
  return ok;
}
