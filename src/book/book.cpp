#include "book/book.h"

// The book file is read by its own component; without it there is never a book move.
bool tryBookMove(Move*) { return false; }
