#include "game/notation.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "board/castling.h"

namespace {

// The buffer must already hold a terminated string. With no terminator within `size`, or room for
// the terminator only, it is left as it is; a longer text is cut to fit.
void appendText(char* buf, size_t size, const char* text) {
  const size_t used = strnlen(buf, size);
  if (used + 1 >= size) return;
  snprintf(buf + used, size - used, "%s", text);
}

}  // namespace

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
  // In Chess960 a king's step and castling may share their squares: the kind tells them apart.
  const bool kindCounts = chess960Mode();
  for (const Move* e = list; *e != 0; ++e) {
    const int eFrom = moveFrom(*e), eTo = moveTo(*e);
    if (eFrom == from && eTo == to && (!kindCounts || isCastlingMove(*e) == isCastlingMove(move))) {
      match = *e;
      found = true;
    } else if (eTo == to && eFrom != from && !pawn && pos.pieceKind[pos.board[eFrom]] == kind) {
      disambiguation = fileOf(eFrom) == fileOf(from) ? char('1' + rankOf(from)) : char('a' + fileOf(from));
    }
  }
  if (!found) return;
  if (isPromotion(match) && !isPromotion(move)) return;
  if (isPromotion(move)) {
    found = false;
    for (const Move* e = list; *e != 0; ++e) {
      if (!isIllegalEntry(*e) && (moveCode(*e)) == moveCode(move)) {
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
  // A small 'b' is left out because it names the b-file: "bxc3" is a pawn move, "Bxc3" a bishop
  // move. Any other capital counts as a piece, so "E4" fails later as an unknown one.
  if ((first >= 'A' && first <= 'Z') || first == 'k' || first == 'q' || first == 'r' || first == 'n')
    piece = char(toupper(static_cast<unsigned char>(first)));
  char t[MOVE_TEXT_ROOM];
  upperMoveText(text, t);
  int i = 0;
  char destFile = 0, destRank = 0, disamb = 0, promo = 0;
  if (piece) {
    i = 1;
    if (t[i] == 'X') ++i;
    if (t[i] == '\0') return 0;
    // Provisionally an origin hint. In "NBD2" a letter follows, so 'B' stays the hint and 'D'
    // becomes the target file; in "NF3" a digit follows, so 'F' is moved to the target file and
    // the hint is cleared.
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
  // Only a pawn move may leave out the rank: "ed" then matches by target file alone, with `rank`
  // at -1.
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
  // Entries that differ only in the promotion piece all pass the filters, so several candidates
  // are accepted when the text names that piece and refused otherwise.
  if (candidates > 1 && promo == 0) return 0;
  char coord[16];
  // Only the squares are taken from the entry; the promotion letter comes from the text, and the
  // result is the parser's word rather than the list's.
  coordinateText(last & MOVE_SQUARES_MASK, coord);
  if (promo) {
    const size_t n = strlen(coord);
    coord[n] = '=';
    coord[n + 1] = promo;
    coord[n + 2] = '\0';
  }
  return parseCoordinateMove(coord, side);
}
