/*
 * Formats the published variation for display and for the log. Both entry points copy publishedPV
 * under pvMutex and build the text after unlocking, so string work does not hold up a thread that
 * is publishing.
 */
#include "search/pv_text.h"

#include <cstring>

#include "board/move_text.h"
#include "search/pv.h"
#include "search/score_text.h"

namespace {

Move lastLoggedPV[PV_LENGTH];  // owned by whichever thread writes the engine's move to the log

size_t appendLine(char* buf, size_t size, size_t used, const Move* line, int limit) {
  char move[8];
  for (int i = 0; i < limit && line[i] != 0; ++i) {
    coordinateText(line[i], move);
    const size_t n = strlen(move);
    // The move, its blank and the final zero must all fit: with size 10, a second four-letter move
    // needs 5 + 4 + 2 = 11 and is dropped whole.
    if (used + n + 2 > size) break;
    memcpy(buf + used, move, n);
    buf[used + n] = ' ';
    used += n + 1;
  }
  buf[used] = '\0';
  return used;
}

}  // namespace

void pvText(char* buf, size_t size, Move leading) {
  if (size == 0) return;
  // The leading move and at most PV_LENGTH - 1 moves of the published line.
  Move line[PV_LENGTH + 1];
  const int offset = leading != 0 ? 1 : 0;
  line[0] = leading;
  lockMutex(pvMutex);
  memcpy(line + offset, publishedPV, sizeof publishedPV);
  unlockMutex(pvMutex);
  buf[0] = '\0';
  appendLine(buf, size, 0, line, PV_LENGTH - 1 + offset);
}

void logAnnotationText(char* buf, size_t size, int score) {
  if (size == 0) return;
  buf[0] = '\0';
  Move line[PV_LENGTH];
  lockMutex(pvMutex);
  memcpy(line, publishedPV, sizeof line);
  unlockMutex(pvMutex);
  // A changed score alone writes nothing, since only the moves are compared.
  if (memcmp(line, lastLoggedPV, sizeof line) == 0) return;
  memcpy(lastLoggedPV, line, sizeof line);
  scoreText(buf, size, score);
  appendLine(buf, size, strlen(buf), line, PV_LENGTH);
}
