#include "book/build.h"

#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <string>

#include "board/move_text.h"
#include "book/book_file.h"
#include "book/exceptions.h"
#include "game/game.h"
#include "game/notation.h"
#include "game/position_key.h"
#include "platform/clock.h"
#include "platform/file_lock.h"
#include "platform/line_reader.h"
#include "platform/regular_file.h"

namespace {

constexpr uint32_t PROGRESS_INTERVAL_MS = 1000;
constexpr const char* ANNOTATION_CHARS = "?!:,";
constexpr int NO_LOSER = -1;

bool isBlank(char c) { return c == ' ' || c == '\t'; }
bool isSourceFile(char c) { return (c >= 'a' && c <= 'h') || (c >= 'A' && c <= 'H'); }
bool isPgnLineEnd(char c) { return c == '\0' || c == '\n' || c == '#' || c == '\r'; }

// One build job: the files, the run that addBookMove counts in, and the job's own counts.
struct BuildJob {
  FILE* source = nullptr;
  BookBuildRun run;
  int lines = 0, entries = 0, ignored = 0, errors = 0, games = 0;
  bool writeFailed = false;  // the book or the exceptions file could not be written: the job stops
  bool progress = false;
  uint32_t startMs = 0, lastReportMs = 0;
};

// Reads one source line whole, its line feed kept; false at the end of the source.
bool readSourceLine(FILE* file, std::string& line) { return readWholeLine(file, line) == 0; }

// From an opening brace to its closing brace, reading further lines into `line` while the
// comment goes on (they do not count as lines of the job). 0 with the cursor on "}", -1 when the
// source ends first.
int skipPgnComment(FILE* file, std::string& line, const char*& cursor) {
  ++cursor;
  for (;;) {
    while (*cursor != '\0' && *cursor != '}') ++cursor;
    if (*cursor == '}') return 0;
    if (!readSourceLine(file, line)) return -1;
    cursor = line.c_str();
  }
}

// From an opening parenthesis to the one that closes it, over nested variations and comments
// and across lines as a comment is skipped. 0 with the cursor on ")", -1 when the source ends first.
int skipPgnVariation(FILE* file, std::string& line, const char*& cursor) {
  int depth = 0;
  for (;;) {
    const char c = *cursor;
    if (c == '\0') {
      if (!readSourceLine(file, line)) return -1;
      cursor = line.c_str();
      continue;
    }
    if (c == '{' && skipPgnComment(file, line, cursor) < 0) return -1;
    if (c == '(') ++depth;
    if (c == ')' && --depth == 0) return 0;
    ++cursor;
  }
}

// "0-0" or "0-0-0" at the start of a token is castling, not noise.
bool castlingWithZeros(const std::string& line, const char* p) {
  return p[0] == '0' && p[1] == '-' && p[2] == '0' && (p == line.c_str() || !isDigit(p[-1]));
}

// Skips digits, blanks, "*", "-", ".", "/", comments and variations. 0, or -1 when the source
// ends in a comment or a variation.
int skipPgnNoise(FILE* file, std::string& line, const char*& cursor) {
  for (;;) {
    const char c = *cursor;
    if (c == '{' || c == '(') {
      if ((c == '{' ? skipPgnComment(file, line, cursor) : skipPgnVariation(file, line, cursor)) < 0) return -1;
    } else if (!(isDigit(c) || isBlank(c) || c == '*' || c == '-' || c == '.' || c == '/') ||
               castlingWithZeros(line, cursor)) {
      return 0;
    }
    ++cursor;
  }
}

// Only a regular file: a FIFO or a device in its place would block the build or feed it without
// end. Extending, a missing file starts empty; -0 empties it, under its lock so that a build or
// an engine busy with it never sees it cut in the middle of an update.
bool openBuildFile(FILE*& file, const char* name, bool fresh) {
  file = openRegularFileForUpdate(name, true);
  if (!file) {
    fprintf(stderr, "book building: cannot open %s: %s\n", name,
            errno == EINVAL ? "not a regular file" : strerror(errno));
    return false;
  }
  if (!fresh) return true;
  const int fd = fileno(file);
  lockFile(fd, LOCK_WAIT_FOREVER);
  const bool emptied = ftruncate(fd, 0) == 0;
  unlockFile(fd);
  if (emptied) return true;
  fprintf(stderr, "book building: cannot empty %s: %s\n", name, strerror(errno));
  fclose(file);
  file = nullptr;
  return false;
}

// Opens the source first, so that a missing source never empties the book of a -0 run.
bool openJob(BuildJob& job, const char* path, const BookBuildSettings& settings) {
  if (path[0] == '\0') {
    job.source = stdin;
  } else if (!(job.source = openRegularFile(path))) {
    fprintf(stderr, "book building: cannot open the source %s\n", path);
    return false;
  }
  if (!openBuildFile(job.run.exceptions, EXCEPTIONS_FILE_NAME, settings.fresh) ||
      !openBuildFile(job.run.book, BOOK_FILE_NAME, settings.fresh)) {
    if (job.run.exceptions) fclose(job.run.exceptions);
    if (job.source != stdin) fclose(job.source);
    return false;
  }
  job.run.scoreThreshold = settings.scoreThreshold;
  job.run.searchSeconds = settings.searchSeconds;
  job.progress = settings.progress || isatty(fileno(stderr));
  job.startMs = job.lastReportMs = clockMs();
  return true;
}

// Closes the files; the job's exit status.
int closeJob(BuildJob& job) {
  fclose(job.run.book);
  fclose(job.run.exceptions);
  if (job.source != stdin) fclose(job.source);
  return job.writeFailed ? 1 : 0;
}

void reportProgress(BuildJob& job) {
  if (!job.progress || elapsedSince(job.lastReportMs) < PROGRESS_INTERVAL_MS) return;
  job.lastReportMs = clockMs();
  fprintf(stderr, "Games=%d Entries=%d Moves=%d Refused=%d Seconds=%u\n", job.games, job.entries, job.run.movesAdded,
          job.run.movesRefused, elapsedSince(job.startMs) / 1000);
}

// Offers a played move to the book; false when the job must stop, as a write failed.
bool offerMove(Game& game, Move move, const char* key, char annotation, BuildJob& job) {
  job.writeFailed = !addBookMove(game, move, key, annotation, job.run);
  reportProgress(job);
  return !job.writeFailed;
}

void startGame(Game& game, BuildJob& job) {
  newGame(game);
  listGameMoves(game);
  ++job.games;
}

// Plays a token's move on the game with the key of the position before it in `key`; false (and
// the error reported at the cursor's column) when the game does not accept it or ends with it.
bool playSourceMove(Game& game, Move move, BuildJob& job, const char* line, const char* cursor, char* key) {
  makePositionKey(game, key, POSITION_KEY_SIZE);
  if (makeGameMove(game, move) == GAME_GOES_ON) return true;
  fprintf(stderr, "Error line %d col %d\n", job.lines, int(cursor - line));
  ++job.errors;
  return false;
}

}  // namespace

Move readBookToken(const Game& game, const char*& cursor, char& annotation) {
  annotation = 0;
  while (isBlank(*cursor)) ++cursor;
  const char* token = cursor;
  if (*token == '\0' || *token == '\n' || *token == '\r') return 0;
  const char* end = token;
  while (*end != '\0' && !isBlank(*end)) ++end;
  cursor = end;
  Move move = 0;
  const char* rest = token;  // the part of the token the move reader did not take
  if (strlen(token) > 3 && isSourceFile(token[0]) && isDigit(token[1]) && isSourceFile(token[2]) && isDigit(token[3])) {
    move = parseCoordinateMove(token, game.sideToMove);
  } else {
    char text[BOOK_ALGEBRAIC_ROOM + 1];
    const size_t n = size_t(end - token) < size_t(BOOK_ALGEBRAIC_ROOM) ? size_t(end - token) : BOOK_ALGEBRAIC_ROOM;
    memcpy(text, token, n);
    text[n] = '\0';
    Position pos = game.position;
    exportPosition(game, pos);
    move = parseAlgebraicMove(text, game.sideToMove, game.moveList, pos);
    rest = token + n;
  }
  if (move == 0) return 0;
  for (const char* p = rest; p < end; ++p) {
    if (strchr(ANNOTATION_CHARS, *p)) annotation = *p;
  }
  return move;
}

int buildBookFromText(Game& game, const char* path, const BookBuildSettings& settings) {
  BuildJob job;
  if (!openJob(job, path, settings)) return 1;
  std::string line;
  char key[POSITION_KEY_SIZE];
  while (!job.writeFailed && readSourceLine(job.source, line)) {
    ++job.lines;
    const char* cursor = line.c_str();
    while (isBlank(*cursor)) ++cursor;
    if (*cursor == '\0' || *cursor == '\n' || *cursor == '\r' || *cursor == '#') continue;
    startGame(game, job);
    char annotation = 0;
    while (Move move = readBookToken(game, cursor, annotation)) {
      ++job.entries;
      if (!playSourceMove(game, move, job, line.c_str(), cursor, key) ||
          !offerMove(game, game.lastMoveMade, key, annotation, job))
        break;
    }
    reportProgress(job);
  }
  fprintf(stderr, "Lines=%d Entries=%d Moves=%d C1=%d C2=%d C3=%d Errors=%d\n", job.lines, job.entries,
          job.run.movesAdded, 0, 0, 0, job.errors);
  return closeJob(job);
}

namespace {

// A PGN tag that names the game a Chess960 one ([Variant "Chess960"], "Fischerandom", "Fischer Random").
bool isChess960Tag(const char* tag) {
  if (strncmp(tag, "[Variant", 8) != 0) return false;
  char lower[64];
  size_t n = 0;
  for (const char* p = tag + 8; *p && n + 1 < sizeof lower; ++p)
    lower[n++] = char(*p >= 'A' && *p <= 'Z' ? *p - 'A' + 'a' : *p);
  lower[n] = '\0';
  return strstr(lower, "960") || strstr(lower, "fischer") || strstr(lower, "frc");
}

}  // namespace

int buildBookFromPgn(Game& game, const char* path, const BookBuildSettings& settings) {
  BuildJob job;
  if (!openJob(job, path, settings)) return 1;
  std::string line;
  char key[POSITION_KEY_SIZE];
  bool gamePending = true, skipGame = false, sourceEnded = false;
  bool chess960Game = false;  // a Variant tag of the game names Chess960: its lines are no book's
  bool inMoves = false;       // the last line read held moves: a tag now begins the next game
  int loser = NO_LOSER;       // the result in force: a draw until a Result tag says otherwise
  int plies = 0;
  while (!sourceEnded && !job.writeFailed && readSourceLine(job.source, line)) {
    ++job.lines;
    reportProgress(job);
    const char* cursor = line.c_str();
    if (skipPgnNoise(job.source, line, cursor) < 0) break;
    if (isPgnLineEnd(*cursor)) continue;
    if (*cursor == '[') {
      if (inMoves) chess960Game = false;
      inMoves = false;
      gamePending = true;
      skipGame = false;
      if (isChess960Tag(cursor)) chess960Game = true;
      if (strstr(cursor, "Result")) {
        if (strstr(cursor, "1-0")) {
          loser = BLACK;
        } else if (strstr(cursor, "0-1")) {
          loser = WHITE;
        } else if (strstr(cursor, "1/2-1/2")) {
          loser = NO_LOSER;
        } else {
          skipGame = true;
        }
      }
      continue;
    }
    inMoves = true;
    if (skipGame || chess960Game) continue;
    if (gamePending) {
      startGame(game, job);
      gamePending = false;
      plies = 0;
    }
    // Moves after a comment's closing brace on this line are read too.
    char annotation = 0;
    while (Move move = readBookToken(game, cursor, annotation)) {
      ++plies;
      ++job.entries;
      if (settings.plyLimit > 0 && plies == settings.plyLimit) {
        skipGame = true;
        break;
      }
      const int mover = game.sideToMove;
      if (!playSourceMove(game, move, job, line.c_str(), cursor, key)) {
        skipGame = true;
        break;
      }
      if (mover == loser) {
        ++job.ignored;
      } else if (!offerMove(game, game.lastMoveMade, key, annotation, job)) {
        break;
      }
      if (skipPgnNoise(job.source, line, cursor) < 0) {
        sourceEnded = true;
        break;
      }
      if (isPgnLineEnd(*cursor)) break;
    }
  }
  fprintf(stderr, "Lines=%d Entries=%d Moves=%d Ignore=%d C1=%d C2=%d C3=%d Errors=%d\n", job.lines, job.entries,
          job.run.movesAdded, job.ignored, 0, 0, 0, job.errors);
  return closeJob(job);
}
