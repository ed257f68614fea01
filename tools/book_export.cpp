// quillon-book-export IN.bo2 OUT.bin: writes the native book as a Polyglot book, a move's
// weight its tickets in the native choice (learning included). OUT is replaced only once it is
// written whole. Prints the positions and moves written and what was refused; status 1 on a
// failure.
#include <cstdio>
#include <string>

#include "book/export.h"
#include "game/game.h"
#include "platform/regular_file.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    fprintf(stderr, "usage: quillon-book-export IN.bo2 OUT.bin\n");
    return 1;
  }
  FILE* in = openRegularFile(argv[1]);
  if (!in) {
    fprintf(stderr, "quillon-book-export: cannot read %s\n", argv[1]);
    return 1;
  }
  static Game scratch;
  initGame(scratch);
  PolyglotExport book;
  exportNativeBook(scratch, in, book);
  fclose(in);
  destroyGame(scratch);
  const std::string temporary = std::string(argv[2]) + ".exporting";
  FILE* out = fopen(temporary.c_str(), "wb");
  const bool written = out && writePolyglotBook(book, out);
  const bool closed = out && fclose(out) == 0;
  if (!written || !closed || rename(temporary.c_str(), argv[2]) != 0) {
    fprintf(stderr, "quillon-book-export: cannot write %s\n", argv[2]);
    remove(temporary.c_str());
    return 1;
  }
  printf("Positions=%d Entries=%zu KeysRefused=%d MovesRefused=%d\n", book.positions, book.entries.size(),
         book.keysRefused, book.movesRefused);
  return 0;
}
