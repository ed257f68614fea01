#include "files/setup.h"

#include <cstdlib>
#include <cstring>
#include <utility>

#include "board/castling.h"
#include "board/movegen.h"
#include "board/shared_flags.h"
#include "game/game.h"
#include "game/notation.h"
#include "game/position_key.h"

namespace {

bool slotFree(const Game& game, int slot) { return game.gameBoard.pieceSquare[slot] < 0; }

// Puts a man of the given kind into a slot; a man already on the square is taken off.
int record(Game& game, int slot, int kind, int square) {
  removeMan(game, square);
  GameBoard& b = game.gameBoard;
  b.pieceSquare[slot] = square;
  b.board[square] = slot;
  b.pieceKind[slot] = kind;
  return slot;
}

// The highest free pawn slot of a colour, for a man whose own slots are taken.
int freePawnSlot(const Game& game, int base) {
  for (int slot = base + 15; slot >= base + 8; --slot)
    if (slotFree(game, slot)) return slot;
  return -1;
}

// Exchanges what two slots hold (square, kind, value).
void swapSlots(Game& game, int a, int b) {
  GameBoard& g = game.gameBoard;
  const int sa = g.pieceSquare[a], sb = g.pieceSquare[b];
  std::swap(g.pieceKind[a], g.pieceKind[b]);
  std::swap(g.pieceValue[a], g.pieceValue[b]);
  g.pieceSquare[a] = sb;
  g.pieceSquare[b] = sa;
  if (sb >= 0) g.board[sb] = a;
  if (sa >= 0) g.board[sa] = b;
}

// A pawn on the first or last rank: no game reaches it, and the generators would move it
// off the board's edge.
bool pawnOnBackRank(const GameBoard& b) {
  for (int slot = 0; slot < 32; ++slot) {
    const int square = b.pieceSquare[slot];
    if (square < 0 || (b.pieceKind[slot] != WHITE_PAWN && b.pieceKind[slot] != BLACK_PAWN)) continue;
    if (rankOf(square) == 0 || rankOf(square) == 7) return true;
  }
  return false;
}

// The castling start of the set-up: the king and the rooks that keep a right.
void noteCastlingStart(const Game& game) {
  const GameBoard& b = game.gameBoard;
  for (int side = WHITE; side <= BLACK; ++side) {
    const SideConstants& c = sideConstants[side];
    const int shortRook = game.castling[c.shortCastleIndex] == CASTLE_ALLOWED ? b.pieceSquare[c.shortRookSlot] : -1;
    const int longRook = game.castling[c.longCastleIndex] == CASTLE_ALLOWED ? b.pieceSquare[c.longRookSlot] : -1;
    setCastlingStart(side, b.pieceSquare[c.kingSlot], shortRook, longRook);
  }
}

// A king left without castling rights counts as castled on the wing it stands on, as the
// placement rule has it.
void markCastledKings(Game& game) {
  for (int side = WHITE; side <= BLACK; ++side) {
    const SideConstants& c = sideConstants[side];
    const int king = game.gameBoard.pieceSquare[c.kingSlot];
    if (king >= 0 && game.castling[c.shortCastleIndex] == CASTLE_LOST &&
        game.castling[c.longCastleIndex] == CASTLE_LOST)
      game.castling[fileOf(king) >= 4 ? c.shortCastleIndex : c.longCastleIndex] = CASTLE_DONE;
  }
}

bool isSpace(char c) { return c == ' ' || c == '\t'; }
bool atEnd(char c) { return c == '\0' || c == '\n' || c == '\r'; }

// A man of `side` of the given kind on `square`.
bool manOn(const GameBoard& b, int side, int kind, int square) {
  const int slot = b.board[square];
  return slot != EMPTY && (slot >= 16) == (side == BLACK) && b.pieceKind[slot] == kind;
}

// Chess960 castling letters: K, Q, k and q name the outermost rook on that wing (X-FEN), a file
// letter the rook on that file (Shredder-FEN, and X-FEN for an inner rook). The rights are
// exactly the ones listed, each castling rook moved into its wing's slot. False for a letter
// that names no rook, a king off its home rank with a right, two rooks for one wing, or any
// other character.
bool readChess960Castling(Game& game, const char*& p) {
  GameBoard& b = game.gameBoard;
  int rookOf[2][2] = {{-1, -1}, {-1, -1}};
  // Written back as given: X-FEN when a K or Q letter is used, or over xboard; else Shredder-FEN.
  bool xfen = castlingNotation.load() != CASTLING_KING_TAKES_ROOK;
  if (*p == '-') {
    ++p;
  } else {
    for (; !atEnd(*p) && !isSpace(*p); ++p) {
      const char c = *p;
      const bool white = c >= 'A' && c <= 'Z';
      if (!white && !(c >= 'a' && c <= 'z')) return false;
      const int side = white ? WHITE : BLACK;
      const char letter = white ? c : char(c - 'a' + 'A');
      const int home = sideConstants[side].homeRank * 8;
      const int king = b.pieceSquare[sideConstants[side].kingSlot];
      if (king < home || king >= home + 8) return false;
      const int kingFile = fileOf(king);
      xfen = xfen || letter == 'K' || letter == 'Q';
      int rook = -1;
      if (letter == 'K') {
        for (int f = 7; f > kingFile && rook < 0; --f)
          if (manOn(b, side, ROOK, home + f)) rook = home + f;
      } else if (letter == 'Q') {
        for (int f = 0; f < kingFile && rook < 0; ++f)
          if (manOn(b, side, ROOK, home + f)) rook = home + f;
      } else if (letter >= 'A' && letter <= 'H') {
        const int square = home + (letter - 'A');
        if (letter - 'A' != kingFile && manOn(b, side, ROOK, square)) rook = square;
      }
      if (rook < 0) return false;
      const int wing = fileOf(rook) > kingFile ? WING_SHORT : WING_LONG;
      if (rookOf[side][wing] >= 0) return false;
      rookOf[side][wing] = rook;
    }
  }
  for (int i = 0; i < 4; ++i) game.castling[i] = CASTLE_LOST;
  for (int side = WHITE; side <= BLACK; ++side) {
    const SideConstants& c = sideConstants[side];
    for (int wing = WING_SHORT; wing <= WING_LONG; ++wing) {
      const int rook = rookOf[side][wing];
      if (rook < 0) continue;
      const int slot = wing == WING_SHORT ? c.shortRookSlot : c.longRookSlot;
      if (b.board[rook] != slot) swapSlots(game, b.board[rook], slot);
      game.castling[wing == WING_SHORT ? c.shortCastleIndex : c.longCastleIndex] = CASTLE_ALLOWED;
    }
  }
  markCastledKings(game);
  shredderLetters.store(xfen ? 0 : 1);
  return true;
}

}  // namespace

void clearSetupBoard(Game& game) {
  GameBoard& b = game.gameBoard;
  for (int i = 0; i < 32; ++i) {
    b.pieceSquare[i] = -1;
    b.pieceValue[i] = 0;
  }
  for (int s = 0; s < 64; ++s) b.board[s] = EMPTY;
  b.pieceKind[EMPTY] = NO_KIND;
  b.pieceValue[EMPTY] = 0;
}

void clearBoardForEdit(Game& game) {
  clearSetupBoard(game);
  record(game, 0, KING, 4);
  record(game, 16, KING, 60);
}

void removeMan(Game& game, int square) {
  GameBoard& b = game.gameBoard;
  const int slot = b.board[square];
  if (slot == EMPTY) return;
  b.pieceSquare[slot] = -1;
  b.board[square] = EMPTY;
}

int placePiece(Game& game, int colour, int kind, int square) {
  if (square < 0 || square > 63) return -1;
  const int base = colour == BLACK ? 16 : 0;
  const int file = fileOf(square);
  int first = -1, second = -1;
  switch (kind) {
    case KING:
      if (!slotFree(game, base)) return -1;
      return record(game, base, KING, square);
    case QUEEN: first = 1; break;
    case ROOK:
      first = file >= 4 ? 3 : 2;
      second = file >= 4 ? 2 : 3;
      break;
    case BISHOP: {
      const bool dark = (file + rankOf(square)) % 2 == 0;
      // White keeps its dark-squared bishop in slot 4, Black its light-squared one in 20.
      first = (dark == (colour == WHITE)) ? 4 : 5;
      second = first == 4 ? 5 : 4;
      break;
    }
    case KNIGHT:
      first = file >= 4 ? 7 : 6;
      second = file >= 4 ? 6 : 7;
      break;
    default: return -1;
  }
  int slot = -1;
  if (slotFree(game, base + first)) slot = base + first;
  else if (second >= 0 && slotFree(game, base + second)) slot = base + second;
  else slot = freePawnSlot(game, base);
  if (slot < 0) return -1;
  return record(game, slot, kind, square);
}

int placePawn(Game& game, int colour, int square) {
  if (square < 0 || square > 63) return -1;
  const int base = colour == BLACK ? 24 : 8;
  const int file = fileOf(square);
  // Its own file's slot, then the nearby files; when those are all taken (a legal
  // position can crowd them, e.g. pawns on a2, a7, b5 and c4) the nearest free pawn slot.
  const int tries[15] = {0, -1, 1, -2, 2, -3, 3, -4, 4, -5, 5, -6, 6, -7, 7};
  for (int d : tries) {
    const int f = file + d;
    if (f < 0 || f > 7) continue;
    if (slotFree(game, base + f)) return record(game, base + f, colour == BLACK ? BLACK_PAWN : WHITE_PAWN, square);
  }
  return -1;
}

void inferCastling(Game& game) {
  const GameBoard& b = game.gameBoard;
  for (int i = 0; i < 4; ++i) game.castling[i] = CASTLE_LOST;
  for (int side = WHITE; side <= BLACK; ++side) {
    const SideConstants& c = sideConstants[side];
    const int home = c.homeRank * 8;
    const int king = b.pieceSquare[c.kingSlot];
    if (king == home + 4) {
      if (b.pieceSquare[c.shortRookSlot] == home + 7) game.castling[c.shortCastleIndex] = CASTLE_ALLOWED;
      if (b.pieceSquare[c.longRookSlot] == home + 0) game.castling[c.longCastleIndex] = CASTLE_ALLOWED;
    }
    if (king >= 0 && game.castling[c.shortCastleIndex] == CASTLE_LOST &&
        game.castling[c.longCastleIndex] == CASTLE_LOST)
      game.castling[fileOf(king) >= 4 ? c.shortCastleIndex : c.longCastleIndex] = CASTLE_DONE;
  }
}

void failSetup(Game& game) {
  game.moveList[0] = 0;
  game.resultState = RESULT_ILLEGAL_SETUP;
  game.plyIndex = -1;
  resetHistory(game);
  game.lastMoveMade = game.ponderMove = 0;
  exportPosition(game, game.position);
}

int finishSetup(Game& game, int side) {
  GameBoard& b = game.gameBoard;
  for (int s = 0; s < 64; ++s) b.board[s] = EMPTY;
  int balance = 0;
  for (int slot = 0; slot < 32; ++slot) {
    if (b.pieceSquare[slot] < 0) continue;
    b.board[b.pieceSquare[slot]] = slot;
    balance += slot < 16 ? b.pieceValue[slot] : -b.pieceValue[slot];
  }
  game.position.materialBalance = balance;
  game.position.phase = 0;

  game.resultState = RESULT_ON;
  game.sideToMove = side;
  engineState.rootSide.store(side, std::memory_order_relaxed);
  game.position.halfmoveClock = 0;
  game.plyIndex = -1;
  bookMissesLeft = BOOK_MISS_LIMIT;
  resetHistory(game);
  game.standardStart = 0;
  game.epSquare = 0;  // a set-up position offers no en-passant capture
  game.startHalfmoves = game.halfmoves = 0;
  game.startFullmove = 1;
  game.startSide = side;
  clearRepetitionTable(game.repetition);
  game.lastMoveMade = game.ponderMove = game.ponderReply = 0;
  game.ponderTime = game.ponderDepth = game.ponderScore = 0;
  game.resignCount = game.lastScore = 0;
  game.lastBookPly = -1;

  noteCastlingStart(game);
  makePositionKey(game, game.setupText, sizeof game.setupText);
  game.hasSetupText = 1;

  exportPosition(game, game.position);
  const uint32_t r = pawnOnBackRank(b) ? MOVE_ILLEGAL : makeSideMove(1 - side, game.moveList, 0, &game.position);
  if (r & MOVE_ILLEGAL) {
    game.moveList[0] = 0;  // the generator leaves the list untouched
    game.resultState = RESULT_ILLEGAL_SETUP;
    return int(MOVE_ILLEGAL);
  }
  if (r == STATUS_CHECKMATE) game.resultState = RESULT_CHECKMATE;
  else if (r == STATUS_STALEMATE) game.resultState = RESULT_STALEMATE;
  return 0;
}

int squareFromText(const char* text) {
  char f = text[0];
  if (f >= 'A' && f <= 'H') f = char(f - 'A' + 'a');
  if (f < 'a' || f > 'h') return -1;
  const char r = text[1];
  if (r < '1' || r > '8') return -1;
  return (f - 'a') + 8 * (r - '1');
}

int setupFromFen(Game& game, const char* text) {
  const char* p = text;
  while (isSpace(*p)) ++p;
  clearSetupBoard(game);
  for (int rank = 7; rank >= 0; --rank) {
    int file = 0;
    while (file <= 7) {
      const char c = *p;
      if (atEnd(c)) {
        failSetup(game);
        return -2;
      }
      ++p;
      if (c >= '0' && c <= '9') {
        file += c - '0';
        continue;
      }
      const bool white = c >= 'A' && c <= 'Z';
      const char upper = white ? c : char(c - 'a' + 'A');
      const int square = rank * 8 + file;
      int slot = 0;
      switch (upper) {
        case 'K': slot = placePiece(game, white ? WHITE : BLACK, KING, square); break;
        case 'Q': slot = placePiece(game, white ? WHITE : BLACK, QUEEN, square); break;
        case 'R': slot = placePiece(game, white ? WHITE : BLACK, ROOK, square); break;
        case 'B': slot = placePiece(game, white ? WHITE : BLACK, BISHOP, square); break;
        case 'N': slot = placePiece(game, white ? WHITE : BLACK, KNIGHT, square); break;
        case 'P': slot = placePawn(game, white ? WHITE : BLACK, square); break;
        default: break;  // any other character takes one square
      }
      if (slot < 0) {
        failSetup(game);
        return -2;
      }
      ++file;
    }
    // A rank must fill exactly eight squares and end in '/' (a blank or the end after
    // rank 1): anything else, a quotation mark before the board for one, would shift the
    // following ranks into a wrong position.
    const bool separatorOk = rank > 0 ? *p == '/' : (atEnd(*p) || isSpace(*p));
    if (file != 8 || !separatorOk) {
      failSetup(game);
      return -2;
    }
    if (!atEnd(*p)) ++p;
  }
  if (game.gameBoard.pieceSquare[0] < 0 || game.gameBoard.pieceSquare[16] < 0) {
    failSetup(game);
    return -2;
  }
  while (isSpace(*p)) ++p;
  int side = WHITE;  // an absent side field reads as White
  if (!atEnd(*p)) {
    side = (*p == 'w' || *p == 'W') ? WHITE : BLACK;
    ++p;
    while (isSpace(*p)) ++p;
  }
  if (chess960Mode()) {
    if (!readChess960Castling(game, p)) {
      failSetup(game);
      return -2;
    }
    return finishSetup(game, side);
  }
  inferCastling(game);
  // Castling letters add rights only where king and rook stand on their squares.
  GameBoard& b = game.gameBoard;
  struct Grant {
    char letter;
    int side;
    bool isShort;
  };
  static constexpr Grant grants[4] = {{'K', WHITE, true}, {'Q', WHITE, false}, {'k', BLACK, true}, {'q', BLACK, false}};
  for (const Grant& g : grants) {
    if (*p != g.letter) continue;
    ++p;
    const SideConstants& c = sideConstants[g.side];
    const int home = c.homeRank * 8;
    const int rookSlot = g.isShort ? c.shortRookSlot : c.longRookSlot;
    const int corner = home + (g.isShort ? 7 : 0);
    const int otherCorner = home + (g.isShort ? 0 : 7);
    // A rook on the corner in another slot trades slots with the wing's rook slot,
    // so that castling moves the man that is there.
    const int onCorner = b.board[corner];
    if (b.pieceSquare[c.kingSlot] == home + 4 && onCorner != EMPTY && onCorner != rookSlot &&
        (onCorner & 0x10) == (rookSlot & 0x10) && b.pieceKind[onCorner] == ROOK &&
        b.pieceSquare[rookSlot] != otherCorner)
      swapSlots(game, onCorner, rookSlot);
    if (b.pieceSquare[c.kingSlot] == home + 4 && b.pieceSquare[rookSlot] == home + (g.isShort ? 7 : 0) &&
        b.pieceKind[rookSlot] == ROOK) {
      const int index = g.isShort ? c.shortCastleIndex : c.longCastleIndex;
      game.castling[index] = CASTLE_ALLOWED;
      // A granted right replaces the castled mark inferred for a king without rights.
      const int other = g.isShort ? c.longCastleIndex : c.shortCastleIndex;
      if (game.castling[other] == CASTLE_DONE) game.castling[other] = CASTLE_LOST;
    }
  }
  return finishSetup(game, side);
}

namespace {

// The start of a FEN's field n (0 the board, 1 the side, 2 castling, 3 en passant).
const char* fenField(const char* text, int n) {
  const char* p = text;
  for (int field = 0; field < n; ++field) {
    while (isSpace(*p)) ++p;
    while (!atEnd(*p) && !isSpace(*p)) ++p;
  }
  while (isSpace(*p)) ++p;
  return p;
}

// A front end's FEN states the castling rights: a right the placement allows but the field
// does not list is lost (and a king left without rights counts as castled, as the placement
// rule has it). True when a right was taken away.
bool dropUnlistedCastling(Game& game, const char* field) {
  struct Right {
    char letter;
    int side;
    bool isShort;
  };
  static constexpr Right rights[4] = {{'K', WHITE, true}, {'Q', WHITE, false}, {'k', BLACK, true}, {'q', BLACK, false}};
  bool listed[4] = {false, false, false, false};
  for (const char* p = field; !atEnd(*p) && !isSpace(*p); ++p)
    for (int i = 0; i < 4; ++i) listed[i] = listed[i] || *p == rights[i].letter;
  bool dropped = false;
  for (int i = 0; i < 4; ++i) {
    const SideConstants& c = sideConstants[rights[i].side];
    const int index = rights[i].isShort ? c.shortCastleIndex : c.longCastleIndex;
    if (listed[i] || game.castling[index] != CASTLE_ALLOWED) continue;
    game.castling[index] = CASTLE_LOST;
    dropped = true;
  }
  if (!dropped) return false;
  markCastledKings(game);
  return true;
}

// setupFromFen with exactly the castling rights the FEN lists.
int setupWithFenCastling(Game& game, const char* text) {
  const int r = setupFromFen(game, text);
  if (r != 0) return r;
  // A Chess960 set-up has exactly the listed rights already.
  if (!chess960Mode() && dropUnlistedCastling(game, fenField(text, 2))) return finishSetup(game, game.sideToMove);
  return 0;
}

// Sets the game to the position before the double step that made `target` an en-passant
// square, and plays that step, so that the capture is listed exactly as after a real move.
// False (game untouched) when the board shows no such step.
bool replayDoubleStep(Game& game, const char* fen, int target) {
  const int side = game.sideToMove, mover = 1 - side;
  const int forward = mover == WHITE ? 8 : -8;
  const int pawnSquare = target + forward, origin = target - forward;
  if (target / 8 != (side == WHITE ? 5 : 2)) return false;
  GameBoard& b = game.gameBoard;
  const int slot = b.board[pawnSquare];
  const int pawnKind = mover == WHITE ? WHITE_PAWN : BLACK_PAWN;
  if (slot == EMPTY || (slot >= 16) != (mover == BLACK) || b.pieceKind[slot] != pawnKind) return false;
  if (b.board[target] != EMPTY || b.board[origin] != EMPTY) return false;
  b.board[pawnSquare] = EMPTY;
  b.board[origin] = slot;
  b.pieceSquare[slot] = origin;
  char step[5] = {char('a' + origin % 8), char('1' + origin / 8), char('a' + pawnSquare % 8),
                  char('1' + pawnSquare / 8), 0};
  const int32_t castling[4] = {game.castling[0], game.castling[1], game.castling[2], game.castling[3]};
  if (finishSetup(game, mover) == 0) {
    memcpy(game.castling, castling, sizeof castling);
    const Move move = parseCoordinateMove(step, mover);
    if (move != 0 && makeGameMove(game, move) >= 0 && game.epSquare == target) {
      // The step itself is no part of the game: nothing to take back, no move to ponder on.
      resetHistory(game);
      game.plyIndex = -1;
      game.lastMoveMade = 0;
      makePositionKey(game, game.setupText, sizeof game.setupText);
      return true;
    }
  }
  setupWithFenCastling(game, fen);
  return false;
}

// Longest move counter accepted: six digits, far beyond any game.
constexpr int MAX_COUNTER_DIGITS = 6;

// One blank-separated word of the text at `p` (stepped past), as its start and length.
bool fenWord(const char*& p, const char*& word, int& length) {
  while (isSpace(*p)) ++p;
  word = p;
  while (!atEnd(*p) && !isSpace(*p)) ++p;
  length = int(p - word);
  return length > 0;
}

bool validCastlingField(const char* f, int n) {
  if (n == 1 && f[0] == '-') return true;
  if (n > 4) return false;
  // Chess960 adds the rooks' file letters; which rook each letter names is the set-up's to judge.
  const char* letters = chess960Mode() ? "KQkqABCDEFGHabcdefgh" : "KQkq";
  for (int i = 0; i < n; ++i) {
    if (!strchr(letters, f[i])) return false;
    for (int k = 0; k < i; ++k)
      if (f[k] == f[i]) return false;
  }
  return true;
}

bool validEnPassantField(const char* f, int n) {
  if (n == 1 && f[0] == '-') return true;
  return n == 2 && squareFromText(f) >= 0 && (f[1] == '3' || f[1] == '6');
}

bool validCounter(const char* f, int n) {
  if (n > MAX_COUNTER_DIGITS) return false;
  for (int i = 0; i < n; ++i)
    if (f[i] < '0' || f[i] > '9') return false;
  return true;
}

// The fields after the board: a side (w or b) that must be there, then castling, en passant
// and the two move counters, each optional but well formed, and nothing after them.
bool validFenFields(const char* text) {
  const char* p = fenField(text, 1);
  const char* f = nullptr;
  int n = 0;
  if (!fenWord(p, f, n) || n != 1 || !strchr("wbWB", f[0])) return false;
  if (fenWord(p, f, n) && !validCastlingField(f, n)) return false;
  if (n > 0 && fenWord(p, f, n) && !validEnPassantField(f, n)) return false;
  for (int counter = 0; counter < 2 && n > 0; ++counter)
    if (fenWord(p, f, n) && !validCounter(f, n)) return false;
  return n == 0 || !fenWord(p, f, n);
}

}  // namespace

int setupFromBoardFen(Game& game, const char* text) {
  if (!validFenFields(text)) {
    failSetup(game);
    return -2;
  }
  const int r = setupWithFenCastling(game, text);
  if (r != 0) return r;
  const int target = squareFromText(fenField(text, 3));
  if (target >= 0) replayDoubleStep(game, text, target);
  // The counters, when the FEN gives them, for the game's own FEN.
  const char* counter = fenField(text, 4);
  if (*counter >= '0' && *counter <= '9') game.startHalfmoves = game.halfmoves = atoi(counter);
  counter = fenField(text, 5);
  if (*counter >= '1' && *counter <= '9') game.startFullmove = atoi(counter);
  return 0;
}
