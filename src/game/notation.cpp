#include "game/notation.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

constexpr int TEXT_ROOM = 64;  // readers look at no more than this many characters

// Upper-cases a bounded copy of the text (ASCII a..z only).
void upperCopy(const char* text, char* out) {
  int i = 0;
  for (; i < TEXT_ROOM - 1 && text[i] != '\0'; ++i) {
    const char c = text[i];
    out[i] = (c >= 'a' && c <= 'z') ? char(c - 'a' + 'A') : c;
  }
  out[i] = '\0';
}

bool isFileChar(char c) { return c >= 'A' && c <= 'H'; }
bool isRankChar(char c) { return c >= '1' && c <= '8'; }
bool isLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool isDigit(char c) { return c >= '0' && c <= '9'; }

Move promotionOfLetter(char c) {
  switch (c) {
    case 'B': case 'F': return MOVE_PROMOTE_BISHOP;
    case 'C': case 'N': return MOVE_PROMOTE_KNIGHT;
    case 'D': case 'Q': return MOVE_PROMOTE_QUEEN;
    case 'R': case 'T': return MOVE_PROMOTE_ROOK;
    default: return 0;
  }
}

void appendText(char* buf, size_t size, const char* text) {
  const size_t used = strnlen(buf, size);
  if (used + 1 >= size) return;
  snprintf(buf + used, size - used, "%s", text);
}

}  // namespace

void coordinateText(Move move, char* buf) {
  const int from = moveFrom(move), to = moveTo(move);
  buf[0] = char('a' + fileOf(from));
  buf[1] = char('1' + rankOf(from));
  buf[2] = char('a' + fileOf(to));
  buf[3] = char('1' + rankOf(to));
  int n = 4;
  if (isPromotion(move)) buf[n++] = pieceLetters[promotionKind(move)];
  buf[n] = '\0';
}

Move parseCoordinateMove(const char* text, int side) {
  char t[TEXT_ROOM];
  upperCopy(text, t);
  if (t[0] == 'O' || t[0] == '0') {
    const bool shortForm = strncmp(t, "O-O", 3) == 0 || strncmp(t, "0-0", 3) == 0;
    if (shortForm && t[3] != '-') return side == BLACK ? BLACK_CASTLE_SHORT_MOVE : WHITE_CASTLE_SHORT_MOVE;
    if (strncmp(t, "O-O-O", 5) == 0 || strncmp(t, "0-0-0", 5) == 0)
      return side == BLACK ? BLACK_CASTLE_LONG_MOVE : WHITE_CASTLE_LONG_MOVE;
    return 0;
  }
  if (strlen(t) < 4) return 0;
  if (!isFileChar(t[0]) || !isRankChar(t[1]) || !isFileChar(t[2]) || !isRankChar(t[3])) return 0;
  Move move = makeMoveWord((t[0] - 'A') + 8 * (t[1] - '1'), (t[2] - 'A') + 8 * (t[3] - '1'));
  if (t[4] == '\0') return move;
  if (t[4] == 'E' && t[5] == 'P') return move | MOVE_EN_PASSANT;
  if (t[4] == '=') return move | promotionOfLetter(t[5]);
  if (isLetter(t[4])) return move | promotionOfLetter(t[4]);
  return move;
}

int pieceKindOfLetter(char letter) {
  switch (letter) {
    case 'B': return BISHOP;
    case 'K': return KING;
    case 'N': return KNIGHT;
    case 'Q': return QUEEN;
    case 'R': return ROOK;
    default: return -1;
  }
}

void algebraicText(char* buf, size_t size, Move move, const Move* list, const Position& pos) {
  const int from = moveFrom(move), to = moveTo(move);
  const int piece = pos.board[from];
  if (piece == EMPTY) return;
  const int kind = pos.pieceKind[piece];
  const bool pawn = kind > KNIGHT;
  Move match = 0;
  bool found = false;
  char disambiguation = 0;
  for (const Move* e = list; *e != 0; ++e) {
    const int eFrom = moveFrom(*e), eTo = moveTo(*e);
    if (eFrom == from && eTo == to) {
      match = *e;
      found = true;
    } else if (eTo == to && !pawn && pos.pieceKind[pos.board[eFrom]] == kind) {
      disambiguation = fileOf(eFrom) == fileOf(from) ? char('1' + rankOf(from)) : char('a' + fileOf(from));
    }
  }
  if (!found) return;
  if (isPromotion(match) && !isPromotion(move)) return;
  if (isPromotion(move)) {
    found = false;
    for (const Move* e = list; *e != 0; ++e) {
      if (!isIllegalEntry(*e) && (*e & 0xFFFF) == (move & 0xFFFF)) {
        match = *e;
        found = true;
        break;
      }
    }
    if (!found) return;
  }
  char text[16];
  int n = 0;
  const Move k = moveKind(match);
  if (k == MOVE_CASTLE_SHORT) {
    n = snprintf(text, sizeof text, "O-O");
  } else if (k == MOVE_CASTLE_LONG) {
    n = snprintf(text, sizeof text, "O-O-O");
  } else {
    const bool capture = pos.board[to] != EMPTY || k == MOVE_EN_PASSANT;
    if (!pawn) text[n++] = pieceLetters[kind];
    else if (capture) text[n++] = char('a' + fileOf(from));
    if (disambiguation) text[n++] = disambiguation;
    if (capture) text[n++] = 'x';
    text[n++] = char('a' + fileOf(to));
    text[n++] = char('1' + rankOf(to));
    if (isPromotion(match)) {
      text[n++] = '=';
      text[n++] = pieceLetters[promotionKind(match)];
    }
    text[n] = '\0';
  }
  text[n++] = ' ';
  text[n] = '\0';
  appendText(buf, size, text);
}

Move parseAlgebraicMove(const char* text, int side, const Move* list, const Position& pos) {
  if (text[0] == 'O' || text[0] == 'o' || text[0] == '0') return parseCoordinateMove(text, side);
  const char first = text[0];
  char piece = 0;
  if ((first >= 'A' && first <= 'Z') || first == 'k' || first == 'q' || first == 'r' || first == 'n')
    piece = char(toupper(static_cast<unsigned char>(first)));
  char t[TEXT_ROOM];
  upperCopy(text, t);
  int i = 0;
  char destFile = 0, destRank = 0, disamb = 0, promo = 0;
  if (piece) {
    i = 1;
    if (t[i] == 'X') ++i;
    if (t[i] == '\0') return 0;
    disamb = t[i++];
  } else {
    disamb = t[i++];  // a pawn's from-file
    if (disamb == '\0') return 0;
  }
  if (t[i] == 'X') ++i;
  if (t[i] == '\0') return 0;
  if (isLetter(t[i])) {
    destFile = t[i++];
  } else {
    destRank = t[i++];
    destFile = disamb;
    disamb = 0;
  }
  if (t[i] == '=') {
    promo = t[i + 1];
  } else if (destRank == 0 && isDigit(t[i])) {
    destRank = t[i++];
    if (t[i] == '=') promo = t[i + 1];
  }
  if (!isFileChar(destFile)) return 0;
  if (piece && destRank == 0) return 0;
  if (disamb && !isLetter(disamb) && !isDigit(disamb)) return 0;
  int wanted;
  if (piece) {
    wanted = pieceKindOfLetter(piece);
    if (wanted < 0) return 0;
  } else {
    wanted = side == BLACK ? BLACK_PAWN : WHITE_PAWN;
  }
  const int file = destFile - 'A';
  const int rank = destRank ? destRank - '1' : -1;
  if (destRank && (rank < 0 || rank > 7)) return 0;
  int candidates = 0;
  Move last = 0;
  for (const Move* e = list; *e != 0; ++e) {
    if (isIllegalEntry(*e)) continue;  // a pinned man never makes a move ambiguous
    const int eFrom = moveFrom(*e), eTo = moveTo(*e);
    if (pos.pieceKind[pos.board[eFrom]] != wanted) continue;
    if (rank >= 0 ? eTo != file + 8 * rank : fileOf(eTo) != file) continue;
    if (disamb) {
      if (isDigit(disamb) ? rankOf(eFrom) != disamb - '1' : fileOf(eFrom) != disamb - 'A') continue;
    }
    ++candidates;
    last = *e;
  }
  if (candidates == 0) return 0;
  if (candidates > 1 && promo == 0) return 0;
  char coord[16];
  coordinateText(last & MOVE_SQUARES_MASK, coord);
  if (promo) {
    const size_t n = strlen(coord);
    coord[n] = '=';
    coord[n + 1] = promo;
    coord[n + 2] = '\0';
  }
  return parseCoordinateMove(coord, side);
}

void scoreText(char* buf, size_t size, int score) {
  const char sign = score <= 0 ? '-' : '+';
  const int m = std::abs(score);
  if (score == 32761) snprintf(buf, size, " ");
  else if (m == 32767) snprintf(buf, size, "%cINF ", sign);
  else if (m > 32000) snprintf(buf, size, "%cMAT%d ", sign, (32700 - m) / 2 + (32700 - m) % 2);
  else snprintf(buf, size, "%+4.2f ", score / 400.0);
}
