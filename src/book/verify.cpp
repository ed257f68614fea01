#include "book/verify.h"

#include <cstdint>

#include "board/engine_state.h"
#include "book/book_file.h"
#include "book/exceptions.h"
#include "game/game.h"
#include "game/position_key.h"
#include "game/thinking.h"

namespace {

constexpr double PAWN_UNITS = 400.0;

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

// True when the search (or the exceptions file) lets the move into the book.
bool passesVerification(Game& game, Move move, BookBuildRun& run) {
  if (run.scoreThreshold > BOOK_VERIFY_OFF) return true;
  char after[POSITION_KEY_SIZE];
  makePositionKey(game, after, sizeof after);
  if (!isNewException(run.exceptions, after)) {
    printf("Found exception\n");
    fflush(stdout);
    ++run.movesRefused;
    return false;
  }
  const int score = run.verify ? run.verify(game, run.searchSeconds) : verifyBySearch(game, run.searchSeconds);
  if (score <= run.scoreThreshold) return true;
  printf("Bad pos! %g\n", -score / PAWN_UNITS);
  fflush(stdout);
  appendException(run.exceptions, after, move, -score);
  ++run.movesRefused;
  return false;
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

void addBookMove(Game& game, Move move, const char* key, char annotation, BookBuildRun& run) {
  if (annotation == ',' || !bookKeyFits(key)) return;
  const uint16_t m = uint16_t(moveCode(move));
  BookEntry entry;
  findBookEntry(run.book, key, entry);
  if (annotation == '!') {
    forceMove(entry, m);
    ++run.movesAdded;
  } else if (annotation == '?') {
    removeMove(entry, m);
  } else {
    int free = -1;
    for (int i = 0; i < BOOK_SLOT_COUNT && free < 0; ++i) {
      if (entry.slot[i].move == m) break;
      if (entry.slot[i].move == 0) free = i;
    }
    if (free >= 0 && passesVerification(game, move, run)) {
      entry.slot[free] = BookMoveSlot{0, 0, m};
      ++run.movesAdded;
    }
  }
  if (!writeBookEntry(run.book, entry)) {
    fprintf(stderr, "Err write\n");
  }
}
