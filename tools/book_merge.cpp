// quillon-book-merge OUTPUT INPUT...: merges books built apart into OUTPUT. OUTPUT's own
// entries (when it exists) come first, then each input's in the order given; a position's moves
// join its entry in that order, up to its five slots. The result replaces OUTPUT only once it
// is written whole. Prints the entries and the moves added; status 1 on a failure.
#include <cstdio>
#include <string>

#include "book/merge.h"
#include "platform/regular_file.h"

namespace {

bool mergeFrom(MergedBook& book, const char* path, bool mustExist) {
  FILE* file = openRegularFile(path);
  if (!file) {
    if (mustExist) fprintf(stderr, "quillon-book-merge: cannot read %s\n", path);
    return !mustExist;
  }
  mergeBookFile(book, file);
  fclose(file);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    fprintf(stderr, "usage: quillon-book-merge OUTPUT INPUT...\n");
    return 1;
  }
  MergedBook book;
  if (!mergeFrom(book, argv[1], false)) return 1;
  const int before = book.movesAdded;
  for (int i = 2; i < argc; ++i)
    if (!mergeFrom(book, argv[i], true)) return 1;
  const std::string temporary = std::string(argv[1]) + ".merging";
  FILE* out = fopen(temporary.c_str(), "wb");
  const bool written = out && writeMergedBook(book, out);
  if (out && fclose(out) != 0) return 1;
  if (!written || rename(temporary.c_str(), argv[1]) != 0) {
    fprintf(stderr, "quillon-book-merge: cannot write %s\n", argv[1]);
    remove(temporary.c_str());
    return 1;
  }
  printf("Entries=%zu MovesAdded=%d\n", book.entries.size(), book.movesAdded - before);
  return 0;
}
