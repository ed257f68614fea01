#include "protocol/configuration.h"

#include <strings.h>

#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "board/shared_flags.h"
#include "book/book.h"
#include "book/build.h"
#include "egtb/probe.h"
#include "eval/nnue.h"
#include "files/position_file.h"
#include "game/game.h"
#include "game/number_text.h"
#include "game/thinking.h"
#include "platform/data_files.h"
#include "platform/line_reader.h"
#include "platform/regular_file.h"
#include "protocol/input_line.h"
#include "search/helper_threads.h"
#include "search/search_style.h"
#include "search/strength.h"
#include "search/ttable.h"

int hashSizeLog2 = 0;
char tablebaseDirectory[TABLEBASE_DIRECTORY_SIZE] = "";
int32_t tablebaseCacheBytes = 0;
int bookBuildSeconds = 5;
int bookScoreThreshold = 160;
int bookPlyLimit = 999;
int bookBuildSwitch = 0;
int bookFromPgn = 0;
int bookBuildProgress = 0;
const char* bookSourceFile = nullptr;
char networkFile[NETWORK_PATH_SIZE] = "";

namespace {

// Book building from bookSourceFile with the -g, -0, -l, -t and -v settings; the exit status.
int buildBook(Game& game) {
  BookBuildSettings settings;
  settings.fresh = bookBuildSwitch != 0;
  settings.plyLimit = bookPlyLimit;
  settings.scoreThreshold = bookScoreThreshold;
  settings.searchSeconds = bookBuildSeconds;
  settings.progress = bookBuildProgress != 0;
  // The book's checks search at full strength, whatever level the configuration sets.
  setStrengthLimited(false);
  // The verification searches run on one thread, whatever the configuration asks for play.
  setSearchThreads(1);
  return bookFromPgn ? buildBookFromPgn(game, bookSourceFile, settings)
                     : buildBookFromText(game, bookSourceFile, settings);
}

// ---- Bounded number readers: the values never overflow later arithmetic. ----

// An integer as atoi reads it (0 when there is none), bounded to +-1e9.
int readInteger(const char* text) {
  int value = 0;
  return readBoundedInt(text, &value) > 0 ? value : 0;
}

// A decimal number (0 when there is none or it is not finite), clamped to [lo, hi].
double readDecimal(const char* text, double lo, double hi) {
  char* end = nullptr;
  const double value = strtod(text, &end);
  if (end == text || !std::isfinite(value)) return 0.0;
  return value < lo ? lo : value > hi ? hi : value;
}

int boundedHashLog2(const char* text) { return clampToInt(readInteger(text), 0, MAX_HASH_SIZE_LOG2); }

int scoreOfPawns(double pawns) { return int(std::trunc(pawns * 400.0)); }

// Copies a directory text if it fits whole; a longer one is refused rather than cut.
void setTablebaseDirectory(const char* text) {
  const size_t n = strnlen(text, TABLEBASE_DIRECTORY_SIZE);
  if (n >= size_t(TABLEBASE_DIRECTORY_SIZE)) {
    fprintf(stderr, "tablebase directory longer than %d characters ignored\n", TABLEBASE_DIRECTORY_SIZE - 1);
    return;
  }
  memcpy(tablebaseDirectory, text, n + 1);
}

enum ConfigKey {
  KEY_HASHTABLE,
  KEY_TABLEBASE,
  KEY_NULLEVAL,
  KEY_TB_CACHE_SIZE,
  KEY_BOOK,
  KEY_SEARCH,
  KEY_ELO,
  KEY_THREADS,
  KEY_EVALUATION,
  KEY_EVALFILE
};

struct KeyWord {
  const char* word;
  ConfigKey key;
};

// Compared in this order, each over its own length.
constexpr KeyWord configKeys[] = {
    {"HASHTABLE", KEY_HASHTABLE},
    {"TABLEBASE", KEY_TABLEBASE},
    {"NULLEVAL", KEY_NULLEVAL},
    {"TB_CACHE_SIZE", KEY_TB_CACHE_SIZE},
    {"BOOK", KEY_BOOK},
    {"SEARCH", KEY_SEARCH},
    {"ELO", KEY_ELO},
    {"THREADS", KEY_THREADS},
    {"EVALUATION", KEY_EVALUATION},
    {"EVALFILE", KEY_EVALFILE},
};

void takeThreadCount(const char* value) { setSearchThreads(clampToInt(readInteger(value), 1, MAX_SEARCH_THREADS)); }

// A search style by name, up to a comment or the line's end; an unknown one keeps the
// style in force.
constexpr int STYLE_TEXT_SIZE = 32;

void takeSearchStyle(const char* value) {
  while (*value == ' ' || *value == '\t') ++value;
  char text[STYLE_TEXT_SIZE];
  snprintf(text, sizeof text, "%.*s", int(strcspn(value, ";\r\n")), value);
  if (!setSearchStyle(text)) fprintf(stderr, "unknown search style ignored: %s\n", text);
}

// The evaluation by name, read like the search style.
void takeEvaluation(const char* value) {
  while (*value == ' ' || *value == '\t') ++value;
  char text[STYLE_TEXT_SIZE];
  snprintf(text, sizeof text, "%.*s", int(strcspn(value, ";\r\n")), value);
  if (!setEvaluation(text)) fprintf(stderr, "unknown evaluation ignored: %s\n", text);
}

// A network file of the configuration or the command line; a refused one is reported on
// standard error and the network in use stays.
void takeConfiguredNetwork(const char* value) {
  const char* reason = nullptr;
  if (takeNetworkFile(value, &reason)) return;
  while (*value == ' ' || *value == '\t') ++value;
  int n = int(strcspn(value, "\r\n"));
  while (n > 0 && (value[n - 1] == ' ' || value[n - 1] == '\t')) --n;
  fprintf(stderr, "network file refused (%s): %.*s\n", reason, n, value);
}

void printFileFailure() {
  printf("fichier??\n");
  fflush(stdout);
}

}  // namespace

void takeTablebaseDirectory(const char* value) {
  while (*value == ' ' || *value == '\t') ++value;
  char text[TABLEBASE_DIRECTORY_SIZE + 1];
  snprintf(text, sizeof text, "%s", value);
  const size_t n = strlen(text);
  if (n > 0 && text[n - 1] == '\n') text[n - 1] = '\0';
  setTablebaseDirectory(text);
}

bool takeBookPath(const char* value) {
  while (*value == ' ' || *value == '\t') ++value;
  char text[BOOK_PATH_SIZE + 1];
  snprintf(text, sizeof text, "%s", value);
  size_t n = strlen(text);
  while (n > 0 && (text[n - 1] == '\n' || text[n - 1] == '\r' || text[n - 1] == ' ' || text[n - 1] == '\t')) --n;
  text[n] = '\0';
  if (strlen(value) > sizeof text - 1 || !setPlayBookPath(text)) {
    fprintf(stderr, "book path longer than %d characters ignored\n", BOOK_PATH_SIZE - 1);
    return false;
  }
  return true;
}

namespace {

// Reads a network file and takes it; a file that is not a regular one, or cannot be read, is
// refused like a bad network.
bool loadNetworkFile(const char* path, const char** reason) {
  FILE* file = openRegularFile(path);
  if (!file) {
    *reason = "cannot open the file";
    return false;
  }
  // One byte more than a network: a longer file is refused without reading it all.
  std::unique_ptr<unsigned char[]> bytes(new unsigned char[nnue::NETWORK_FILE_BYTES + 1]);
  const size_t size = fread(bytes.get(), 1, nnue::NETWORK_FILE_BYTES + 1, file);
  const bool failed = ferror(file) != 0;
  fclose(file);
  if (failed) {
    *reason = "cannot read the file";
    return false;
  }
  return nnue::loadNetwork(bytes.get(), size, reason);
}

}  // namespace

bool takeNetworkFile(const char* value, const char** reason) {
  while (*value == ' ' || *value == '\t') ++value;
  size_t n = strlen(value);
  while (n > 0 && (value[n - 1] == '\n' || value[n - 1] == '\r' || value[n - 1] == ' ' || value[n - 1] == '\t')) --n;
  if (n >= sizeof networkFile) {
    *reason = "file name too long";
    return false;
  }
  char path[NETWORK_PATH_SIZE];
  memcpy(path, value, n);
  path[n] = '\0';
  const bool builtIn = n == 0 || strcmp(path, "<empty>") == 0;
  if (!(builtIn ? nnue::loadDefaultNetwork(reason) : loadNetworkFile(path, reason))) return false;
  if (builtIn) networkFile[0] = '\0';
  else memcpy(networkFile, path, n + 1);
  return true;
}

void initConfiguredTablebases() {
  if (tablebasesReady) closeTablebases();
  initTablebases(tablebaseDirectory, tablebaseCacheBytes);
  tablebasesReady = 1;
}

void resetConfiguration() {
  hashSizeLog2 = 0;
  tablebaseDirectory[0] = '\0';
  tablebaseCacheBytes = 0;
  setPlayBookPath("");
  engineState.drawScore.store(0);
  bookBuildSeconds = 5;
  bookScoreThreshold = 160;
  bookPlyLimit = 999;
  bookBuildSwitch = 0;
  bookFromPgn = 0;
  bookBuildProgress = 0;
  bookSourceFile = nullptr;
  searchStyle.store(DEFAULT_SEARCH_STYLE);
  evaluationChoice.store(DEFAULT_EVALUATION);
  if (networkFile[0] != '\0') {
    const char* reason = nullptr;
    takeNetworkFile("", &reason);
  }
  setStrengthLimited(false);
  setStrengthElo(MAX_LEVEL_ELO);
}

void parseConfigurationLine(const char* line) {
  const char* p = line;
  while (*p == ' ' || *p == '\t') ++p;
  if (*p == ';') return;
  const KeyWord* found = nullptr;
  for (const KeyWord& k : configKeys) {
    if (strncasecmp(p, k.word, strlen(k.word)) == 0) {
      found = &k;
      break;
    }
  }
  if (!found) return;
  const char* equals = strchr(line, '=');
  if (!equals) return;
  const char* value = equals + 1;
  switch (found->key) {
    case KEY_HASHTABLE: hashSizeLog2 = boundedHashLog2(value); break;
    case KEY_TABLEBASE: takeTablebaseDirectory(value); break;
    case KEY_NULLEVAL:
      engineState.drawScore.store(scoreOfPawns(readDecimal(value, -MAX_SCORE_PAWNS, MAX_SCORE_PAWNS)));
      break;
    case KEY_TB_CACHE_SIZE:
      tablebaseCacheBytes = int32_t(clampToInt(readInteger(value), 0, MAX_TB_CACHE_MEGABYTES)) * 1048576;
      break;
    case KEY_BOOK: {
      // Up to a comment: a book name in the file holds no ';'.
      char path[CONFIG_LINE_PIECE + 1];
      snprintf(path, sizeof path, "%.*s", int(strcspn(value, ";")), value);
      takeBookPath(path);
      break;
    }
    case KEY_SEARCH: takeSearchStyle(value); break;
    case KEY_ELO: {
      // A strength level; 0 (or anything below the scale) is full strength.
      const int elo = readInteger(value);
      setStrengthLimited(elo >= MIN_LEVEL_ELO);
      if (elo >= MIN_LEVEL_ELO) setStrengthElo(elo > MAX_LEVEL_ELO ? MAX_LEVEL_ELO : elo);
      break;
    }
    case KEY_THREADS: takeThreadCount(value); break;
    case KEY_EVALUATION: takeEvaluation(value); break;
    case KEY_EVALFILE: {
      // Up to a comment, as BOOK.
      char path[CONFIG_LINE_PIECE + 1];
      snprintf(path, sizeof path, "%.*s", int(strcspn(value, ";")), value);
      takeConfiguredNetwork(path);
      break;
    }
  }
}

void readConfigurationFile(const char* path) {
  FILE* file = openRegularFile(path);
  if (!file) return;
  // A read error ends the file: the lines read before it stay in force.
  char line[CONFIG_LINE_PIECE + 1];
  while (readTextLine(file, line, sizeof line, LONG_LINE_PIECES) >= 0) parseConfigurationLine(line);
  fclose(file);
}

void readConfiguration() {
  char path[DATA_PATH_SIZE];
  findEngineFile(CONFIG_FILE_NAME, path, sizeof path);
  readConfigurationFile(path);
}

int applyConfiguration(Game& game, int argc, char** argv) {
  readConfiguration();
  bool tablesAllocated = false;
  bool batchThink = false;
  for (int i = 1; i < argc; ++i) {
    const char* arg = argv[i];
    if (arg[0] != '-' || arg[1] == '\0') continue;
    const char* value = arg + 2;
    switch (arg[1]) {
      case '0': bookBuildSwitch = 1; break;
      case 'b': takeBookPath(value); break;
      case 'c': takeThreadCount(value); break;
      case 'd': setTablebaseDirectory(value); break;
      case 'f':
        if (!tablesAllocated) {
          if (allocateTables(hashSizeLog2) < 0) return 1;
          tablesAllocated = true;
        }
        if (loadGameFile(game, value) < 0) {
          printFileFailure();
          return 1;
        }
        batchThink = true;
        break;
      case 'g': bookFromPgn = 1; break;
      case 'h': hashSizeLog2 = boundedHashLog2(value); break;
      case 'l': bookPlyLimit = readInteger(value); break;
      case 'n': takeConfiguredNetwork(value); break;
      case 'p':
        if (loadPositionFile(game, value) < 0) {
          printFileFailure();
          return 1;
        }
        batchThink = true;
        break;
      case 't': {
        const int seconds = readInteger(value);
        if (seconds <= 0) {
          printf("temps??\n");
          fflush(stdout);
          break;
        }
        bookBuildSeconds = clampToInt(seconds, 1, MAX_BATCH_SECONDS);
        game.targetTime = game.maxTime = int64_t(bookBuildSeconds) * 1000;
        break;
      }
      case 's': bookBuildProgress = 1; break;
      case 'S': takeSearchStyle(value); break;
      case 'v':
        bookScoreThreshold = -scoreOfPawns(readDecimal(value, -MAX_THRESHOLD_PAWNS, MAX_THRESHOLD_PAWNS));
        break;
      case 'x': bookSourceFile = value; break;
      default: break;
    }
  }
  if (!tablesAllocated && allocateTables(hashSizeLog2) < 0) return 1;
  if (batchThink) {
    initConfiguredTablebases();
    engineState.postThinking.store(1);
    think(game);
    return 0;
  }
  if (bookSourceFile) {
    bookDisabled = 1;  // the book is written, never probed, while it is built
    // A build runs for hours and loses nothing when stopped: Ctrl-C and kill end it again.
    signal(SIGINT, SIG_DFL);
    signal(SIGTERM, SIG_DFL);
    initConfiguredTablebases();
    return buildBook(game);
  }
  return -1;
}
