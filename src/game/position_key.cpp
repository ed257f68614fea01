#include "game/position_key.h"

#include <cstdio>
#include <cstring>

#include "board/castling.h"
#include "board/position.h"
#include "game/game.h"

void writePositionKey(char* out, size_t size, const int32_t* board, const int32_t* pieceKind, int side,
                      const int32_t* castling, int epSquare) {
  char key[POSITION_KEY_SIZE + 16];
  int n = 0;
  for (int rank = 7; rank >= 0; --rank) {
    int empty = 0;
    for (int file = 0; file < 8; ++file) {
      const int slot = board[rank * 8 + file];
      const int kind = slot == EMPTY ? NO_KIND : pieceKind[slot];
      if (kind < KING || kind > BLACK_PAWN) {
        ++empty;
        continue;
      }
      if (empty) key[n++] = char('0' + empty);
      empty = 0;
      const char letter = pieceLetters[kind];
      key[n++] = slot >= 16 ? char(letter - 'A' + 'a') : letter;
    }
    if (empty) key[n++] = char('0' + empty);
    key[n++] = '/';
  }
  key[n++] = ' ';
  key[n++] = side == BLACK ? 'b' : 'w';
  key[n++] = ' ';
  const int before = n;
  if (chess960Mode()) {
    char letters[8];
    writeChess960Castling(letters, board, pieceKind, castling);
    for (const char* l = letters; *l; ++l) key[n++] = *l;
  } else {
    if (castling[WHITE_SHORT] == CASTLE_ALLOWED) key[n++] = 'K';
    if (castling[WHITE_LONG] == CASTLE_ALLOWED) key[n++] = 'Q';
    if (castling[BLACK_SHORT] == CASTLE_ALLOWED) key[n++] = 'k';
    if (castling[BLACK_LONG] == CASTLE_ALLOWED) key[n++] = 'q';
    if (n == before) key[n++] = '-';
  }
  key[n++] = ' ';
  if (epSquare != 0) {
    key[n++] = char('a' + fileOf(epSquare));
    key[n++] = char('1' + rankOf(epSquare));
  } else {
    key[n++] = '-';
  }
  key[n] = '\0';
  snprintf(out, size, "%s", key);
}

void makeGameFen(const Game& game, char* out, size_t size) {
  char key[POSITION_KEY_SIZE];
  makePositionKey(game, key, sizeof key);
  char* blank = strchr(key, ' ');
  if (blank && blank > key && blank[-1] == '/') memmove(blank - 1, blank, strlen(blank) + 1);
  const int plies = game.plyIndex + 1;
  const int fullmove = game.startFullmove + (plies + (game.startSide == BLACK ? 1 : 0)) / 2;
  snprintf(out, size, "%s %d %d", key, game.halfmoves, fullmove);
}

void makePositionKey(const Game& game, char* out, size_t size) {
  writePositionKey(out, size, game.gameBoard.board, game.gameBoard.pieceKind, game.sideToMove, game.castling,
                   game.epSquare);
}
