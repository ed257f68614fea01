#include "files/position_file.h"

#include <cstdio>
#include <cstring>

#include "board/position.h"
#include "files/setup.h"
#include "game/game.h"
#include "game/notation.h"
#include "platform/line_reader.h"
#include "platform/regular_file.h"

namespace {

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

// Kind named by the first character of a position-file line, -1 for none.
int kindOfLetter(char c) {
  switch (c) {
    case 'r': return KING;
    case 'd': return QUEEN;
    case 't': return ROOK;
    case 'f': return BISHOP;
    case 'c': return KNIGHT;
    case 'p': return WHITE_PAWN;  // either colour: placePawn picks the kind
    default: return -1;
  }
}

// Reads the men of an open position file; 0, or -2 when a man cannot be placed or the
// file cannot be read to its end.
int readPositionLines(Game& game, FILE* file, int* colour) {
  char line[POSITION_LINE_SIZE];
  int n = 0;
  while ((n = readTextLine(file, line, sizeof line, LONG_LINE_DISCARD)) >= 0) {
    for (char* p = line; *p; ++p)
      if (*p >= 'A' && *p <= 'Z') *p = char(*p - 'A' + 'a');
    if (line[0] == 'b') *colour = WHITE;
    else if (line[0] == 'n') *colour = BLACK;
    const int kind = kindOfLetter(line[0]);
    if (kind < 0) continue;
    const int square = squareFromText(line + 1);
    const int slot = kind == WHITE_PAWN ? placePawn(game, *colour, square) : placePiece(game, *colour, kind, square);
    if (slot < 0) return POSITION_FILE_BAD_MAN;
  }
  return n == LINE_READ_ERROR ? POSITION_FILE_BAD_MAN : POSITION_FILE_LOADED;
}

// Castling written with digits ("0-0", "0-0-0") rather than a move number.
bool isDigitCastling(const char* token) { return token[0] == '0' && parseCoordinateMove(token, WHITE) != 0; }

// Plays the moves of one move line; returns the first non-zero makeGameMove result.
int playMoveLine(Game& game, const char* p) {
  char token[16];
  for (;;) {
    while (isBlank(*p)) ++p;
    // Move numbers ("12.", "12...", "1.e2e4" with its move, result codes) are skipped whole.
    while (isDigit(*p)) {
      size_t n = 0;
      while (p[n] != '\0' && !isBlank(p[n]) && n < sizeof token - 1) {
        token[n] = p[n];
        ++n;
      }
      token[n] = '\0';
      if (isDigitCastling(token)) break;
      while (*p != '\0' && !isBlank(*p)) ++p;
      while (isBlank(*p)) ++p;
    }
    if (*p == '\0' || *p == '.') return 0;
    size_t n = 0;
    while (p[n] != '\0' && !isBlank(p[n]) && n < sizeof token - 1) {
      token[n] = p[n];
      ++n;
    }
    token[n] = '\0';
    const Move move = parseCoordinateMove(token, game.sideToMove);
    if (move == 0) return 0;  // not a coordinate move: the rest of the line is ignored
    const int r = makeGameMove(game, move);
    if (r != 0) return r;
    while (*p != '\0' && !isBlank(*p)) ++p;
  }
}

}  // namespace

int loadPositionFile(Game& game, const char* path) {
  FILE* file = openRegularFile(path);
  if (!file) return POSITION_FILE_UNREADABLE;
  clearSetupBoard(game);
  int colour = WHITE;
  int result = readPositionLines(game, file, &colour);
  fclose(file);
  if (result == 0 && (game.gameBoard.pieceSquare[0] < 0 || game.gameBoard.pieceSquare[16] < 0))
    result = POSITION_FILE_BAD_MAN;
  if (result != 0) {
    failSetup(game);
    return result;
  }
  inferCastling(game);
  finishSetup(game, 1 - colour);  // an illegal set-up shows in resultState, not in the result
  return POSITION_FILE_LOADED;
}

int loadGameFile(Game& game, const char* path) {
  FILE* file = openRegularFile(path);
  if (!file) return GAME_FILE_FAILED;
  newGame(game);
  listGameMoves(game);
  char line[GAME_LINE_SIZE];
  int result = 0;
  int n = 0;
  while (result == 0 && (n = readTextLine(file, line, sizeof line, LONG_LINE_PIECES)) >= 0) {
    const char* p = line;
    while (*p == ' ' || *p == '\t') ++p;
    if (strncmp(p, "[FEN", 4) == 0) {
      const char* fen = p[4] == ':' ? p + 5 : p + 4;
      if (setupFromFen(game, fen) != 0) {
        failSetup(game);
        result = GAME_FILE_FAILED;
      }
    } else if (isDigit(*p) || isLetter(*p)) {
      result = playMoveLine(game, p);
    }
  }
  if (result == 0 && n == LINE_READ_ERROR) result = GAME_FILE_FAILED;  // the moves read so far stay
  fclose(file);
  return result;
}
