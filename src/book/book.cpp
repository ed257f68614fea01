#include "book/book.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "board/castling.h"
#include "board/shared_flags.h"
#include "book/polyglot.h"
#include "game/game.h"
#include "game/log.h"
#include "game/position_key.h"
#include "platform/data_files.h"
#include "platform/regular_file.h"
#include "platform/thread.h"

namespace {

Game* boundGame = nullptr;  // set by the command loop before any search, read by the search thread
// The play book's name and what is known of it as a Polyglot book: the command loop names a
// book while a search may be probing the last one, so both sides hold the mutex for it.
Mutex playBookMutex;
char playBook[BOOK_PATH_SIZE] = "";  // written by the command loop only; "" the default

void logBookNotice(const char* text) {
  logText(text);
  logText("\n");
}
BookNotice bookNotice = logBookNotice;  // set at start-up

// A Polyglot play book is checked when it is named, on the command thread, by a bounded read;
// a book found unusable is not opened again until a book is named anew. Under playBookMutex.
enum PolyglotVerdict { POLYGLOT_UNCHECKED, POLYGLOT_USABLE, POLYGLOT_REFUSED };
struct PolyglotPlay {
  PolyglotVerdict verdict = POLYGLOT_UNCHECKED;
  bool illegalTold = false;
};
PolyglotPlay polyglotPlay;

void findPlayBook(char* out, size_t size) { findEngineFile(playBookPath(), out, size); }

// Opens the Polyglot play book, checked once (a bounded read) and refused for good, said once,
// when it is unusable; null then. Under playBookMutex.
FILE* openPolyglotPlayBook() {
  if (polyglotPlay.verdict == POLYGLOT_REFUSED) return nullptr;
  char path[DATA_PATH_SIZE];
  findPlayBook(path, sizeof path);
  FILE* book = openRegularFile(path);
  const char* fault = book ? nullptr : "cannot be opened as a file";
  if (book && polyglotPlay.verdict == POLYGLOT_UNCHECKED) fault = polyglotFileFault(book);
  if (fault) {
    polyglotPlay.verdict = POLYGLOT_REFUSED;
    tellPlayBook(fault);
    tellPlayBook("is not used: the engine plays without a book");
    if (book) fclose(book);
    return nullptr;
  }
  polyglotPlay.verdict = POLYGLOT_USABLE;
  return book;
}

// The Polyglot book's move for the game's position among the legal root moves, or 0.
// Under playBookMutex.
Move probePolyglotBook(const Game& game, const Move* rootMoves) {
  FILE* book = openPolyglotPlayBook();
  if (!book) return 0;
  PolyglotEntry entries[POLYGLOT_MAX_CHOICES];
  const int count = findPolyglotEntries(book, polyglotGameKey(game), entries, POLYGLOT_MAX_CHOICES);
  fclose(book);
  int illegal = 0;
  const Move move = choosePolyglotMove(entries, count, game, rootMoves, &illegal);
  if (illegal > 0 && !polyglotPlay.illegalTold) {
    polyglotPlay.illegalTold = true;
    tellPlayBook("holds moves illegal in their position: they are never played");
  }
  return move;
}

// The native book's move for the game's position, or 0. Under playBookMutex.
uint16_t probeNativeBook(const Game& game) {
  // Only a regular file: a path a front end names may be anything.
  char path[DATA_PATH_SIZE];
  findPlayBook(path, sizeof path);
  FILE* book = openRegularFile(path);
  if (!book) return 0;
  char key[POSITION_KEY_SIZE];
  makePositionKey(game, key, sizeof key);
  BookEntry entry;
  const uint16_t move = findBookEntry(book, key, entry) ? chooseBookMove(entry) : 0;
  fclose(book);
  return move;
}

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
  MutexLock lock(playBookMutex);
  if (strcmp(path, playBook) == 0) return true;
  polyglotPlay = PolyglotPlay{};
  snprintf(playBook, sizeof playBook, "%s", path);
  // A Polyglot book is checked now, never inside a search's time.
  if (isPolyglotPath(playBookPath())) {
    FILE* book = openPolyglotPlayBook();
    if (book) fclose(book);
  }
  return true;
}

void playBookFile(char* out, size_t size) {
  MutexLock lock(playBookMutex);
  findPlayBook(out, size);
}

uint16_t probeBook(const Game& game) {
  MutexLock lock(playBookMutex);
  return probeNativeBook(game);
}

bool tryBookMove(Game& game, Move* rootMoves) {
  // The book's lines are standard chess: it is off in Chess960.
  if (bookDisabled || game.bookOff || bookMissesLeft <= 0 || engineState.analyzeMode.load() || chess960Mode())
    return false;
  // A Polyglot book's move is a root move already, matched whole; the native book's by its squares.
  MutexLock lock(playBookMutex);
  const bool polyglot = isPolyglotPath(playBookPath());
  const Move move = polyglot ? probePolyglotBook(game, rootMoves) : probeNativeBook(game);
  if (move == 0) {
    --bookMissesLeft;
    return false;
  }
  for (Move* e = rootMoves; *e != 0; ++e) {
    const bool same = polyglot ? moveCode(*e) == move : (*e & MOVE_SQUARES_MASK) == (move & MOVE_SQUARES_MASK);
    if (isIllegalEntry(*e) || !same) continue;
    const Move found = *e;
    *e = rootMoves[0];
    rootMoves[0] = found;
    game.lastBookPly = game.plyIndex + 1;
    return true;
  }
  return false;
}

void tellPlayBook(const char* what) {
  char text[BOOK_PATH_SIZE + 128];
  snprintf(text, sizeof text, "book %s %s", playBookPath(), what);
  bookNotice(text);
}

void setBookNotice(BookNotice notice) { bookNotice = notice ? notice : logBookNotice; }

void bindBookGame(Game* game) { boundGame = game; }

bool tryBoundBookMove(Move* rootMoves) { return boundGame && tryBookMove(*boundGame, rootMoves); }
