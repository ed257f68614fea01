#include "book/book.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "board/engine_state.h"
#include "game/game.h"
#include "game/position_key.h"
#include "platform/regular_file.h"

namespace {

Game* boundGame = nullptr;           // set by the command loop before any search, read by the search thread
char playBook[BOOK_PATH_SIZE] = "";  // written by the command loop between searches; "" the default

}  // namespace

int bookTickets(const BookMoveSlot& slot) {
  if (slot.gamesPlayed == 0) return BOOK_UNTRIED_WEIGHT + 1;
  // The share of the points won (two a game at most) on the scale up to the highest weight.
  const int weight = BOOK_MAX_WEIGHT * int(slot.points) / (2 * int(slot.gamesPlayed));
  return (weight > BOOK_MAX_WEIGHT ? BOOK_MAX_WEIGHT : weight) + 1;
}

uint16_t chooseBookMove(const BookEntry& entry) {
  const int used = usedBookSlots(entry);
  if (used == 0) return 0;
  int total = 0;
  for (int i = 0; i < used; ++i) total += bookTickets(entry.slot[i]);
  int ticket = rand() % total;
  for (int i = 0; i < used; ++i) {
    ticket -= bookTickets(entry.slot[i]);
    if (ticket < 0) return entry.slot[i].move;
  }
  return entry.slot[used - 1].move;
}

const char* playBookPath() { return playBook[0] ? playBook : BOOK_FILE_NAME; }

bool setPlayBookPath(const char* path) {
  if (strlen(path) >= sizeof playBook) return false;
  snprintf(playBook, sizeof playBook, "%s", path);
  return true;
}

uint16_t probeBook(const Game& game) {
  // Only a regular file: a path a front end names may be anything.
  FILE* book = openRegularFile(playBookPath());
  if (!book) return 0;
  char key[POSITION_KEY_SIZE];
  makePositionKey(game, key, sizeof key);
  BookEntry entry;
  const uint16_t move = findBookEntry(book, key, entry) ? chooseBookMove(entry) : 0;
  fclose(book);
  return move;
}

bool tryBookMove(Game& game, Move* rootMoves) {
  if (bookDisabled || bookMissesLeft <= 0 || engineState.analyzeMode.load()) return false;
  const uint16_t move = probeBook(game);
  if (move == 0) {
    --bookMissesLeft;
    return false;
  }
  for (Move* e = rootMoves; *e != 0; ++e) {
    if (isIllegalEntry(*e) || (*e & MOVE_SQUARES_MASK) != (move & MOVE_SQUARES_MASK)) continue;
    const Move found = *e;
    *e = rootMoves[0];
    rootMoves[0] = found;
    game.lastBookPly = game.plyIndex + 1;
    return true;
  }
  return false;
}

void bindBookGame(Game* game) { boundGame = game; }

bool tryBoundBookMove(Move* rootMoves) { return boundGame && tryBookMove(*boundGame, rootMoves); }
