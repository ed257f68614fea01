#include "egtb/access.h"

#include <array>
#include <cstdio>
#include <cstring>

#include "platform/regular_file.h"

#ifdef QUILLON_GAVIOTA
#include <gtb-probe.h>
#endif

namespace {

// ---- The tables: every ending of three to five men in which the side named
// first has one to three men besides its king and the other side at most one. ----

constexpr int CLASS_COUNT = 5;  // pawn, knight, bishop, rook, queen
constexpr int TABLE_COUNT = 145;
constexpr char classLetter[CLASS_COUNT + 1] = "pnbrq";

struct TableEntry {
  char name[8];                // "krk", "kqpkr": men in the order q r b n p, the first side's first
  int8_t first[CLASS_COUNT];   // counts by class of the side named first
  int8_t second[CLASS_COUNT];  // and of the other side
  int8_t classes[4];           // the first side's men by class, highest first, then the other side's
  int8_t men;                  // men besides the kings
  int8_t firstMen;
};

constexpr void addTable(std::array<TableEntry, TABLE_COUNT + 1>& list, int& n, std::array<int, 3> men, int count,
                        int secondMan) {
  TableEntry& t = list[n++];
  int k = 0;
  t.name[k++] = 'k';
  for (int i = 0; i < count; ++i) {
    t.name[k++] = classLetter[men[i]];
    ++t.first[men[i]];
    t.classes[i] = int8_t(men[i]);
  }
  t.name[k++] = 'k';
  t.firstMen = int8_t(count);
  t.men = int8_t(count);
  if (secondMan >= 0) {
    t.name[k++] = classLetter[secondMan];
    ++t.second[secondMan];
    t.classes[t.men++] = int8_t(secondMan);
  }
  t.name[k] = '\0';
}

// Entry 0 is unused: table numbers start at 1.
constexpr std::array<TableEntry, TABLE_COUNT + 1> tableList = [] {
  std::array<TableEntry, TABLE_COUNT + 1> list{};
  int n = 1;
  for (int a = CLASS_COUNT - 1; a >= 0; --a) {
    // One man against nothing or against a man no stronger.
    for (int w = -1; w <= a; ++w) addTable(list, n, {a, 0, 0}, 1, w);
    for (int b = a; b >= 0; --b) {
      for (int w = -1; w < CLASS_COUNT; ++w) addTable(list, n, {a, b, 0}, 2, w);
      for (int c = b; c >= 0; --c) addTable(list, n, {a, b, c}, 3, -1);
    }
  }
  return list;
}();

static_assert(tableList[TABLE_COUNT].men == 3 && tableList[TABLE_COUNT].name[4] == 'k', "the list ends with kpppk");

// Registration: written by the main thread at start-up (or on a new path from the
// front end while no search runs), read by the thread that searches.
struct Registration {
  bool decided[TABLE_COUNT + 1];  // a file of that table was met in an earlier directory
  bool found[TABLE_COUNT + 1];    // and it was whole
  long cacheBytes;
};
Registration registration;

constexpr int DIRECTORY_TEXT_MAX = 900;  // longer directories are skipped: path buffers stay bounded
constexpr int FILE_PATH_SIZE = DIRECTORY_TEXT_MAX + 32;
constexpr const char* TABLE_SUFFIX = ".gtb.cp4";  // compression scheme 4

// Index header of a table file: the 32-bit word at byte 32 is where the block index
// ends, and the index's last entry is where the last block ends, the file's length.
constexpr long INDEX_END_WORD = 32;
constexpr long FIRST_INDEX_ENTRY = 40;

bool readWord(FILE* f, long at, uint32_t& word) {
  unsigned char b[4];
  if (fseek(f, at, SEEK_SET) != 0 || fread(b, 1, 4, f) != 4) return false;
  word = uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24;
  return true;
}

// A file cut short ends before its index says; the reader would trust that index.
bool wholeTableFile(FILE* f) {
  if (fseek(f, 0, SEEK_END) != 0) return false;
  const long size = ftell(f);
  uint32_t indexEnd = 0, lastEnd = 0;
  if (size < FIRST_INDEX_ENTRY + 8 || !readWord(f, INDEX_END_WORD, indexEnd)) return false;
  if (indexEnd < FIRST_INDEX_ENTRY + 8 || indexEnd % 4 != 0 || long(indexEnd) > size) return false;
  return readWord(f, long(indexEnd) - 4, lastEnd) && long(lastEnd) == size;
}

// The file of a table in one directory, under its own name or with the sides' names
// swapped: 1 whole, 0 cut short, -1 absent.
int tableFileIn(const char* directory, const TableEntry& t) {
  const char* second = strchr(t.name + 1, 'k');
  char swapped[sizeof t.name];
  snprintf(swapped, sizeof swapped, "%s%.*s", second, int(second - t.name), t.name);
  for (const char* name : {t.name, static_cast<const char*>(swapped)}) {
    char path[FILE_PATH_SIZE];
    snprintf(path, sizeof path, "%s/%s%s", directory, name, TABLE_SUFFIX);
    FILE* f = openRegularFile(path);
    if (!f) continue;
    const bool whole = wholeTableFile(f);
    fclose(f);
    return whole ? 1 : 0;
  }
  return -1;
}

// The first directory that holds a table's file decides, as the reader looks there first.
[[maybe_unused]] void scanDirectory(const char* directory) {
  for (int n = 1; n <= TABLE_COUNT; ++n) {
    if (registration.decided[n]) continue;
    const int file = tableFileIn(directory, tableList[n]);
    if (file < 0) continue;
    registration.decided[n] = true;
    registration.found[n] = file == 1;
  }
}

bool isSeparator(char c) { return c == ',' || c == ';' || c == ':'; }

// Calls `take` with every usable directory of the list.
template <typename Take>
void forEachDirectory(const char* list, Take take) {
  if (*list == '\0') list = ".";
  while (*list) {
    const char* end = list;
    while (*end && !isSeparator(*end)) ++end;
    const long length = long(end - list);
    if (length > 0 && length <= DIRECTORY_TEXT_MAX) {
      char directory[DIRECTORY_TEXT_MAX + 1];
      memcpy(directory, list, size_t(length));
      directory[length] = '\0';
      take(directory);
    }
    list = *end ? end + 1 : end;
  }
}

// ---- Values: who mates and in how many plies, as the stored value of the side to move.
// A win in k moves is 127 - k (126: mate in one), a loss in k moves k - 126 (-126: mated
// now); the search then scores them as mate at exactly that distance. Longer distances
// take the two end values: -128 a win, -127 a loss. ----

constexpr int LONGEST_WIN = 126;   // moves
constexpr int LONGEST_LOSS = 125;  // moves
constexpr int LONG_WIN = -128;
constexpr int LONG_LOSS = -127;

[[maybe_unused]] int storedValue(bool sideWins, unsigned plies) {
  if (sideWins) {
    const unsigned moves = (plies + 1) / 2;
    return moves > LONGEST_WIN ? LONG_WIN : 127 - int(moves);
  }
  const unsigned moves = plies / 2;
  return moves > LONGEST_LOSS ? LONG_LOSS : int(moves) - 126;
}

// ---- The index: the squares of the table's men in the table's order, six bits each
// (at most five men: 30 bits), and in the top two bits which man of the side that just
// moved made the double step that allows en passant (0: none). Squares are seen with
// the side named first as White. ----

constexpr int SQUARE_BITS = 6;
constexpr int EP_SHIFT = 30;
constexpr int MEN_ENTRIES = 17;
constexpr int FLIP_RANKS = 56;

[[maybe_unused]] int squareOf(uint32_t index, int man) { return int(index >> (SQUARE_BITS * man)) & 63; }

}  // namespace

#ifdef QUILLON_GAVIOTA

namespace {
const char** readerPaths = nullptr;  // the reader's directory list; main thread
constexpr int WDL_FRACTION = 0;      // probes ask for distances only: the whole cache holds them
}  // namespace

bool tableReaderLinked() { return true; }

int registerTables(const char* directories) {
  closeTableFiles();
  readerPaths = tbpaths_init();
  forEachDirectory(directories ? directories : "", [](const char* directory) {
    readerPaths = tbpaths_add(readerPaths, directory);
    scanDirectory(directory);
  });
  tb_init(0, tb_CP4, readerPaths);
  int count = 0;
  for (bool f : registration.found) count += f;
  return count;
}

void setTableCache(long bytes) {
  if (!tb_is_initialized()) return;
  if (!tbcache_init(size_t(bytes), WDL_FRACTION)) return;  // the reader then runs without a cache
  TB_STATS stats;
  tbstats_get(&stats);
  registration.cacheBytes = long(stats.wdl_cachesize + stats.dtm_cachesize);
}

int readTableValue(int table, int side, uint32_t index) {
  if (table < 1 || table > TABLE_COUNT || !registration.found[table]) return TABLE_NO_VALUE;
  const TableEntry& t = tableList[table];
  unsigned white[5], black[5];
  unsigned char whiteKind[5], blackKind[5];
  int w = 0, b = 0;
  white[w] = unsigned(squareOf(index, 0));
  whiteKind[w++] = tb_KING;
  for (int i = 0; i < t.firstMen; ++i) {
    white[w] = unsigned(squareOf(index, 1 + i));
    whiteKind[w++] = (unsigned char)(tb_PAWN + t.classes[i]);
  }
  black[b] = unsigned(squareOf(index, 1 + t.firstMen));
  blackKind[b++] = tb_KING;
  for (int i = t.firstMen; i < t.men; ++i) {
    black[b] = unsigned(squareOf(index, 2 + i));
    blackKind[b++] = (unsigned char)(tb_PAWN + t.classes[i]);
  }
  white[w] = black[b] = tb_NOSQUARE;
  whiteKind[w] = blackKind[b] = tb_NOPIECE;
  unsigned ep = tb_NOSQUARE;
  const int doubleStep = int(index >> EP_SHIFT);
  if (doubleStep > 0) {
    // The man who stepped belongs to the side not to move; the target square lies behind it.
    const int pawn = side == 0 ? squareOf(index, 1 + t.firstMen + doubleStep) : squareOf(index, doubleStep);
    ep = unsigned(side == 0 ? pawn + 8 : pawn - 8);
  }
  unsigned info = tb_UNKNOWN, plies = 0;
  if (!tb_probe_hard(unsigned(side), ep, tb_NOCASTLE, white, black, whiteKind, blackKind, &info, &plies))
    return TABLE_NO_VALUE;
  if (info == tb_DRAW) return 0;
  if (info != tb_WMATE && info != tb_BMATE) return TABLE_NO_VALUE;
  return storedValue((info == tb_WMATE) == (side == 0), plies);
}

void closeTableFiles() {
  if (tbcache_is_on()) tbcache_done();
  if (tb_is_initialized()) tb_done();
  if (readerPaths) readerPaths = tbpaths_done(readerPaths);
  registration = Registration{};
}

#else

// No reader is linked in: nothing is registered and every value is unknown.
bool tableReaderLinked() { return false; }
int registerTables(const char*) {
  registration = Registration{};
  return 0;
}
void setTableCache(long) {}
int readTableValue(int, int, uint32_t) { return TABLE_NO_VALUE; }
void closeTableFiles() { registration = Registration{}; }

#endif

long tableCacheBytes() { return registration.cacheBytes; }

int findTable(const int* material) {
  const int* white = material;
  const int* black = material + CLASS_COUNT;
  for (int n = 1; n <= TABLE_COUNT; ++n) {
    const TableEntry& t = tableList[n];
    bool asCounted = true, exchanged = true;
    for (int c = 0; c < CLASS_COUNT; ++c) {
      asCounted = asCounted && t.first[c] == white[c] && t.second[c] == black[c];
      exchanged = exchanged && t.first[c] == black[c] && t.second[c] == white[c];
    }
    if (asCounted) return n;
    if (exchanged) return -n;
  }
  return 0;
}

bool tableRegistered(int table, int) { return table >= 1 && table <= TABLE_COUNT && registration.found[table]; }

uint32_t tablePositionIndex(int, int side, const int* first, const int* second, int epSquare, int exchanged) {
  const int flip = exchanged ? FLIP_RANKS : 0;
  uint32_t index = 0;
  int man = 0;
  for (const int* men : {first, second})
    for (int i = 0; i < MEN_ENTRIES && man * SQUARE_BITS < EP_SHIFT; ++i)
      if (men[i] >= 0) index |= uint32_t(men[i] ^ flip) << (SQUARE_BITS * man++);
  if (epSquare >= 0) {
    const int target = epSquare ^ flip;
    const int pawn = side == 0 ? target - 8 : target + 8;
    const int* moved = side == 0 ? second : first;
    int ordinal = 0;
    for (int i = 1; i < MEN_ENTRIES; ++i) {
      if (moved[i] < 0) continue;
      ++ordinal;
      if ((moved[i] ^ flip) == pawn && ordinal < 4) index |= uint32_t(ordinal) << EP_SHIFT;
    }
  }
  return index;
}
