// The opening book in play: the probe of the game's position, the weighted choice among the
// stored moves, and the root's use of it.
#pragma once
#include <cstddef>
#include <cstdint>

#include "board/position.h"
#include "book/book_file.h"

struct Game;

// The highest weight a slot can earn (every game won); foreign files may hold more points.
constexpr int BOOK_MAX_WEIGHT = 10;
constexpr int BOOK_UNTRIED_WEIGHT = 5;

// Tickets of one used slot: weight + 1, the weight 5 for an untried move, else 5 * points
// div games, clamped to BOOK_MAX_WEIGHT.
int bookTickets(const BookMoveSlot& slot);
// Weighted random choice (rand) among the used slots, which end at the first empty one; 0 none.
uint16_t chooseBookMove(const BookEntry& entry);
// The book played from and learned into: BOOK_FILE_NAME unless the front end names another
// ("" names the default). Named by the command loop, also while a search runs; the name itself
// is for the command loop's reading.
constexpr int BOOK_PATH_SIZE = 1024;
const char* playBookPath();
// False, and the path unchanged, when the text does not fit BOOK_PATH_SIZE.
bool setPlayBookPath(const char* path);
// The play book's file: a relative name is looked for in the working directory, then the
// user's folder, then the installed one.
void playBookFile(char* out, size_t size);
// A play book whose name ends in ".bin" is a Polyglot book, read only.
// Where a faulty book is reported, once: a line without its newline (the log by default).
using BookNotice = void (*)(const char* text);
void setBookNotice(BookNotice notice);
// Tells "book <name> <what>" through the notice.
void tellPlayBook(const char* what);
// The book move for the game's current position from the native play book, or 0.
uint16_t probeBook(const Game& game);
// Puts the game's book move first in rootMoves and records its ply in lastBookPly. False when
// the book is off (disabled, out of misses, analysis mode), has no move (one miss), or its move
// matches no legal root move by its squares (no miss).
bool tryBookMove(Game& game, Move* rootMoves);

// The search's probe: tryBookMove on the game bound at start-up (false while none is).
void bindBookGame(Game* game);
bool tryBoundBookMove(Move* rootMoves);
