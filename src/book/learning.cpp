#include "book/learning.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "board/castling.h"
#include "board/movegen.h"
#include "book/book.h"
#include "book/book_file.h"
#include "book/polyglot.h"
#include "game/game.h"
#include "game/position_key.h"
#include "platform/data_files.h"
#include "platform/file_lock.h"
#include "platform/regular_file.h"

namespace {

constexpr uint16_t GAMES_SATURATED = 0xFFFF;
constexpr uint16_t POINTS_RAISED_UP_TO = 0xFFFD;  // a win's 2 points still fit below 0xFFFF
constexpr int LEARNING_LOCK_WAIT_MS = 1000;       // longest wait for another engine's update

// Set once a book could be read but not written (an installed one): no learning for the run.
// Owned by the command loop.
bool learningOff = false;

// The en-passant square the game would record for `move` made on `position`.
int replayEpSquare(const Position& position, Move move) {
  GameBoard board;
  memcpy(board.pieceSquare, position.pieceSquare, sizeof board.pieceSquare);
  memcpy(board.board, position.board, sizeof board.board);
  memcpy(board.pieceKind, position.pieceKind, sizeof board.pieceKind);
  memcpy(board.pieceValue, position.pieceValue, sizeof board.pieceValue);
  return enPassantTarget(board, move);
}

// True when `path` lies in `folder` (both resolved) or below it.
bool insideFolder(const char* path, const char* folder) {
  char real[PATH_MAX];
  if (!folder || folder[0] == '\0' || !realpath(folder, real)) return false;
  const size_t n = strlen(real);
  return strncmp(path, real, n) == 0 && (path[n] == '/' || (n == 1 && real[0] == '/'));
}

// Learning writes only into a book in the working directory or the user's folder, never into
// the installed data folder, whoever runs the engine (root may write there).
bool learningAllowedAt(const char* path) {
  char real[PATH_MAX], user[DATA_PATH_SIZE];
  if (!realpath(path, real)) return false;
  if (insideFolder(real, installedDataDirectory())) return false;
  return insideFolder(real, ".") || (userConfigDirectory(user, sizeof user) && insideFolder(real, user));
}

}  // namespace

void makeReplayKey(const Position& position, int side, int epSquare, char* out, size_t size) {
  writePositionKey(out, size, position.board, position.pieceKind, side, position.castling, epSquare);
}

void updateBookStats(const char* key, uint16_t move, int points) {
  if (learningOff) return;
  char path[DATA_PATH_SIZE];
  playBookFile(path, sizeof path);
  if (!learningAllowedAt(path)) {
    learningOff = true;
    tellPlayBook("is not in the working directory or the user's folder: no learning for this run");
    return;
  }
  FILE* book = openRegularFileForUpdate(path, false);
  if (!book) {
    if (errno == EACCES || errno == EROFS || errno == EPERM) {
      learningOff = true;
      tellPlayBook("cannot be written: no learning for this run");
    }
    return;
  }
  // Engines sharing the book credit it one at a time; the credit is dropped rather than keep the
  // game waiting behind a lock held for long.
  const int fd = fileno(book);
  if (lockFile(fd, LEARNING_LOCK_WAIT_MS)) {
    BookEntry entry;
    long offset = 0;
    if (findBookRecord(fd, key, entry, offset)) {
      for (BookMoveSlot& slot : entry.slot) {
        if (slot.move != move) continue;
        if (slot.gamesPlayed != GAMES_SATURATED) ++slot.gamesPlayed;
        if (slot.points <= POINTS_RAISED_UP_TO) slot.points = uint16_t(slot.points + points);
        writeBookRecord(fd, offset, entry);
        break;
      }
    }
    unlockFile(fd);
  }
  fclose(book);
}

void learnFromResult(const Game& game, int points, int engineSide) {
  // Polyglot books are read, never learned into; nor does a Chess960 game teach the book.
  if (!game.standardStart || isPolyglotPath(playBookPath()) || chess960Mode()) return;
  const int last = game.lastBookPly < game.plyIndex ? game.lastBookPly : game.plyIndex;
  Position position{};
  setStartPieces(position);
  Move replies[MOVE_LIST_SIZE];
  int side = WHITE, epSquare = 0;
  for (int i = 0; i <= last; ++i) {
    const Move move = uint16_t(game.history[i].move);
    if (side == engineSide) {
      char key[POSITION_KEY_SIZE];
      makeReplayKey(position, side, epSquare, key, sizeof key);
      updateBookStats(key, uint16_t(move), points);
    }
    epSquare = replayEpSquare(position, move);
    if (makeSideMove(side, replies, move, &position) & MOVE_ILLEGAL) return;
    side ^= 1;
  }
}
