#include "protocol/edit_mode.h"

#include "board/position.h"
#include "files/setup.h"
#include "game/game.h"
#include "game/thinking.h"
#include "platform/line_reader.h"
#include "protocol/input_line.h"

namespace {

// One edit line: a piece letter (or X to remove) and a square.
void editSquare(Game& game, int colour, const char* line) {
  const int square = squareFromText(line + 1);
  if (square < 0) return;
  switch (line[0]) {
    case 'X': removeMan(game, square); break;
    case 'P': placePawn(game, colour, square); break;
    case 'K': placePiece(game, colour, KING, square); break;
    case 'Q': placePiece(game, colour, QUEEN, square); break;
    case 'R': placePiece(game, colour, ROOK, square); break;
    case 'B': placePiece(game, colour, BISHOP, square); break;
    case 'N': placePiece(game, colour, KNIGHT, square); break;
    default: break;  // a refused placement or an unknown letter changes nothing
  }
}

// French initials by kind: roi, dame, tour, fou, cavalier, pion (both pawn kinds).
constexpr char boardLetters[] = "rdtfcpp";

}  // namespace

void editMode(Game& game, int side, FILE* input) {
  int colour = WHITE;
  char line[INPUT_LINE_SIZE];
  // An over-long line is passed over whole; a read error ends the edit as the end of input does.
  for (int n;
       (n = readTextLine(input, line, sizeof line, LONG_LINE_REFUSE)) != LINE_END_OF_FILE && n != LINE_READ_ERROR;) {
    if (n == LINE_TOO_LONG) continue;
    upperCaseLine(line);
    if (line[0] == '.') break;
    if (line[0] == 'C') colour = 1 - colour;
    else if (line[0] == '#') clearSetupBoard(game);
    else editSquare(game, colour, line);
  }
  // Without both kings the generators cannot run: the set-up is refused.
  if (game.gameBoard.pieceSquare[0] < 0 || game.gameBoard.pieceSquare[16] < 0) {
    failSetup(game);
    return;
  }
  inferCastling(game);
  finishSetup(game, side);
}

void runEditMode(Game& game) { editMode(game, game.sideToMove, stdin); }

void printBoard(const Game& game, FILE* out) {
  char rows[8][10];
  {
    MutexLock lock(gameMutex);
    const GameBoard& b = game.gameBoard;
    for (int rank = 7; rank >= 0; --rank) {
      char* row = rows[7 - rank];
      for (int file = 0; file < 8; ++file) {
        const int slot = b.board[rank * 8 + file];
        const int kind = (slot < 0 || slot >= EMPTY) ? NO_KIND : b.pieceKind[slot];
        char c = '.';
        if (kind >= KING && kind <= BLACK_PAWN) {
          c = boardLetters[kind];
          if (slot >= 16) c = char(c - 'a' + 'A');
        }
        row[file] = c;
      }
      row[8] = '\n';
      row[9] = '\0';
    }
  }
  for (const char* row : rows) fputs(row, out);
  fflush(out);
}

void printGameBoard(const Game& game) { printBoard(game, stdout); }
