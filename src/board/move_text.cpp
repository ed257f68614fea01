#include "board/move_text.h"

#include <cstring>

#include "board/castling.h"

namespace {

// Each piece has two accepted letters. Any other character gives 0, which leaves the caller's move
// a normal one.
Move promotionOfLetter(char c) {
  switch (c) {
    case 'B':
    case 'F': return MOVE_PROMOTE_BISHOP;
    case 'C':
    case 'N': return MOVE_PROMOTE_KNIGHT;
    case 'D':
    case 'Q': return MOVE_PROMOTE_QUEEN;
    case 'R':
    case 'T': return MOVE_PROMOTE_ROOK;
    default: return 0;
  }
}

}  // namespace

void upperMoveText(const char* text, char* out) {
  int i = 0;
  for (; i < MOVE_TEXT_ROOM - 1 && text[i] != '\0'; ++i) {
    const char c = text[i];
    out[i] = (c >= 'a' && c <= 'z') ? char(c - 'a' + 'A') : c;
  }
  out[i] = '\0';
}

void coordinateText(Move move, char* buf) {
  const int from = moveFrom(move);
  int to = moveTo(move);
  if (isCastlingMove(move)) {
    const int notation = castlingNotation.load(std::memory_order_relaxed);
    if (notation == CASTLING_O_O) {
      strcpy(buf, castlingWing(move) == WING_SHORT ? "O-O" : "O-O-O");
      return;
    }
    if (notation == CASTLING_KING_TAKES_ROOK)
      to = castlingRookStart(rankOf(from) == 0 ? WHITE : BLACK, castlingWing(move));
  }
  buf[0] = char('a' + fileOf(from));
  buf[1] = char('1' + rankOf(from));
  buf[2] = char('a' + fileOf(to));
  buf[3] = char('1' + rankOf(to));
  int n = 4;
  if (isPromotion(move)) buf[n++] = pieceLetters[promotionKind(move)];
  buf[n] = '\0';
}

Move parseCoordinateMove(const char* text, int side) {
  char t[MOVE_TEXT_ROOM];
  upperMoveText(text, t);
  if (t[0] == 'O' || t[0] == '0') {
    const bool shortForm = strncmp(t, "O-O", 3) == 0 || strncmp(t, "0-0", 3) == 0;
    // O-O-O also starts with O-O, so the fourth character decides.
    if (shortForm && t[3] != '-') return side == BLACK ? BLACK_CASTLE_SHORT_MOVE : WHITE_CASTLE_SHORT_MOVE;
    if (strncmp(t, "O-O-O", 5) == 0 || strncmp(t, "0-0-0", 5) == 0)
      return side == BLACK ? BLACK_CASTLE_LONG_MOVE : WHITE_CASTLE_LONG_MOVE;
    return 0;
  }
  // With four characters present, t[4] is at worst the terminator, and t[5] is read only after
  // t[4] proved non-zero.
  if (strlen(t) < 4) return 0;
  if (!isFileChar(t[0]) || !isRankChar(t[1]) || !isFileChar(t[2]) || !isRankChar(t[3])) return 0;
  // For E2E4, from is 4 + 8 * 1 = 12 and to is 4 + 8 * 3 = 28.
  Move move = makeMoveWord((t[0] - 'A') + 8 * (t[1] - '1'), (t[2] - 'A') + 8 * (t[3] - '1'));
  if (t[4] == '\0') return move;
  if (t[4] == 'E' && t[5] == 'P') return move | MOVE_EN_PASSANT;
  if (t[4] == '=') return move | promotionOfLetter(t[5]);
  if (isLetter(t[4])) return move | promotionOfLetter(t[4]);
  return move;
}
