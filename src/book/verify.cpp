#include "book/verify.h"

#include <cerrno>
#include <cstdint>
#include <cstring>

#include "board/shared_flags.h"
#include "book/book_file.h"
#include "book/exceptions.h"
#include "game/game.h"
#include "game/position_key.h"
#include "game/thinking.h"
#include "platform/file_lock.h"

namespace {

// Removes every slot holding `move` and closes the gaps, keeping the order and each move's counters.
void removeMove(BookEntry& entry, uint16_t move) {
  int kept = 0;
  for (int i = 0; i < BOOK_SLOT_COUNT; ++i) {
    if (entry.slot[i].move != 0 && entry.slot[i].move != move) entry.slot[kept++] = entry.slot[i];
  }
  for (int i = kept; i < BOOK_SLOT_COUNT; ++i) entry.slot[i] = BookMoveSlot{0, 0, 0};
}

// Every slot plays `move`; the counters it had stay with the first.
void forceMove(BookEntry& entry, uint16_t move) {
  BookMoveSlot first{0, 0, move};
  for (const BookMoveSlot& s : entry.slot) {
    if (s.move == move) {
      first = s;
      break;
    }
  }
  entry.slot[0] = first;
  for (int i = 1; i < BOOK_SLOT_COUNT; ++i) entry.slot[i] = BookMoveSlot{0, 0, move};
}

// The first empty slot when no slot holds `move` yet, else -1 (held, or five other moves).
int freeSlotFor(const BookEntry& entry, uint16_t move) {
  for (int i = 0; i < BOOK_SLOT_COUNT; ++i) {
    if (entry.slot[i].move == move) return -1;
    if (entry.slot[i].move == 0) return i;
  }
  return -1;
}

enum Verdict { VERIFY_PASSED, VERIFY_REFUSED, VERIFY_WRITE_FAILED };

bool reportWriteFailure(const char* name) {
  fprintf(stderr, "book building: cannot write %s: %s\n", name, strerror(errno));
  return false;
}

// Whether the search (or the exceptions file) lets the move into the book.
Verdict verifyMove(Game& game, Move move, BookBuildRun& run) {
  char after[POSITION_KEY_SIZE];
  makePositionKey(game, after, sizeof after);
  if (!isNewException(run.exceptions, after)) {
    printf("Found exception\n");
    fflush(stdout);
    ++run.movesRefused;
    return VERIFY_REFUSED;
  }
  const int score = run.verify ? run.verify(game, run.searchSeconds) : verifyBySearch(game, run.searchSeconds);
  if (score <= run.scoreThreshold) return VERIFY_PASSED;
  printf("Bad pos! %g\n", -score / BOOK_PAWN_UNITS);
  fflush(stdout);
  if (!appendException(run.exceptions, after, move, -score)) {
    reportWriteFailure(EXCEPTIONS_FILE_NAME);
    return VERIFY_WRITE_FAILED;
  }
  ++run.movesRefused;
  return VERIFY_REFUSED;
}

}  // namespace

int verifyBySearch(Game& game, int seconds) {
  game.lastMoveMade = 0;  // not the ponder path
  engineState.stopRequest.store(0);
  game.targetTime = game.maxTime = int64_t(seconds) * 1000;
  engineState.postThinking.store(1);
  const ThinkResult r = think(game);
  return int16_t(uint32_t(r.word) >> 16);
}

bool addBookMove(Game& game, Move move, const char* key, char annotation, BookBuildRun& run) {
  if (annotation == ',' || !bookKeyFits(key)) return true;
  const uint16_t m = uint16_t(moveCode(move));
  // Each find-and-update holds the book's lock, so that builds and engines learning into the
  // same book never lose one another's records (a file system without locks still builds).
  const int fd = fileno(run.book);
  lockFile(fd, LOCK_WAIT_FOREVER);
  BookEntry entry;
  long offset = 0;
  findBookRecord(fd, key, entry, offset);
  bool added = false;
  if (annotation == '!') {
    forceMove(entry, m);
    added = true;
  } else if (annotation == '?') {
    removeMove(entry, m);
  } else if (freeSlotFor(entry, m) >= 0) {
    Verdict verdict = VERIFY_PASSED;
    if (run.scoreThreshold <= BOOK_VERIFY_OFF) {
      // The search runs with the book unlocked; the entry is looked up again after it, as
      // another process may have changed or added it meanwhile.
      unlockFile(fd);
      verdict = verifyMove(game, move, run);
      if (verdict == VERIFY_WRITE_FAILED) return false;
      lockFile(fd, LOCK_WAIT_FOREVER);
      findBookRecord(fd, key, entry, offset);
    }
    const int free = freeSlotFor(entry, m);
    if (verdict == VERIFY_PASSED && free >= 0) {
      entry.slot[free] = BookMoveSlot{0, 0, m};
      added = true;
    }
  }
  const bool written = writeBookRecord(fd, offset, entry);
  if (!written) {
    reportWriteFailure(BOOK_FILE_NAME);
    cutToWholeRecords(fd);
  } else if (added) {
    ++run.movesAdded;
  }
  unlockFile(fd);
  return written;
}
