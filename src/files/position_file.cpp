#include "files/position_file.h"

#include <cctype>
#include <cstdio>
#include <cstring>

#include "board/position.h"
#include "files/setup.h"
#include "game/game.h"

int loadPositionFile(Game& game, const char* path) {
  FILE* f = fopen(path, "r");
  if (!f) return -1;
  clearSetupBoard(game);
  int colour = WHITE;
  char line[64];
  int result = 0;
  while (fgets(line, sizeof line, f)) {
    // A line longer than the buffer arrives in pieces; only a piece at a line start is read.
    const bool whole = strchr(line, '\n') != nullptr || feof(f);
    for (char* p = line; *p; ++p) *p = char(tolower(static_cast<unsigned char>(*p)));
    int kind = -1;
    switch (line[0]) {
      case 'b': colour = WHITE; break;
      case 'n': colour = BLACK; break;
      case 'r': kind = KING; break;
      case 'd': kind = QUEEN; break;
      case 't': kind = ROOK; break;
      case 'f': kind = BISHOP; break;
      case 'c': kind = KNIGHT; break;
      case 'p': kind = WHITE_PAWN; break;
      default: break;
    }
    if (kind >= 0) {
      const int square = squareFromText(line + 1);
      const int slot = kind == WHITE_PAWN ? placePawn(game, colour, square) : placePiece(game, colour, kind, square);
      if (slot < 0) {
        result = -2;
        break;
      }
    }
    // Skip the rest of an over-long line.
    while (!whole) {
      if (!fgets(line, sizeof line, f) || strchr(line, '\n')) break;
    }
  }
  fclose(f);
  if (result == 0 && (game.gameBoard.pieceSquare[0] < 0 || game.gameBoard.pieceSquare[16] < 0)) result = -2;
  if (result != 0) {
    failSetup(game);
    return result;
  }
  inferCastling(game);
  finishSetup(game, 1 - colour);
  return 0;
}

// Game files come with the file-loading work; until then nothing is loaded.
int loadGameFile(Game&, const char*) { return -1; }
