#include "board/movegen.h"

#include <cstdlib>
#include <cstring>

#include "board/castling.h"
#include "board/move_walk.h"
#include "board/tables.h"

// Slot order matters: each side's king comes first, and slots 2 and 3 (18 and 19) are the a- and
// h-file rooks that the castling constants name.
const int8_t startSquare[32] = {4,  3,  0,  7,  2,  5,  1,  6,  8,  9,  10, 11, 12, 13, 14, 15,
                                60, 59, 56, 63, 58, 61, 57, 62, 48, 49, 50, 51, 52, 53, 54, 55};
// clang-format off
const int8_t startKind[32] = {KING, QUEEN, ROOK, ROOK, BISHOP, BISHOP, KNIGHT, KNIGHT,
                              WHITE_PAWN, WHITE_PAWN, WHITE_PAWN, WHITE_PAWN,
                              WHITE_PAWN, WHITE_PAWN, WHITE_PAWN, WHITE_PAWN,
                              KING, QUEEN, ROOK, ROOK, BISHOP, BISHOP, KNIGHT, KNIGHT,
                              BLACK_PAWN, BLACK_PAWN, BLACK_PAWN, BLACK_PAWN,
                              BLACK_PAWN, BLACK_PAWN, BLACK_PAWN, BLACK_PAWN};
const int16_t startValue[32] = {4400, 4400, 2200, 2200, 1300, 1300, 1200, 1200,
                                400,  400,  400,  400,  400,  400,  400,  400,
                                4400, 4400, 2200, 2200, 1300, 1300, 1200, 1200,
                                400,  400,  400,  400,  400,  400,  400,  400};
// clang-format on

void setStartPieces(Position& pos) {
  for (int s = 0; s < 64; ++s) pos.board[s] = EMPTY;
  for (int i = 0; i < 32; ++i) {
    pos.pieceSquare[i] = startSquare[i];
    pos.board[startSquare[i]] = i;
    pos.pieceKind[i] = startKind[i];
    pos.pieceValue[i] = startValue[i];
  }
  pos.pieceKind[EMPTY] = NO_KIND;
  pos.pieceValue[EMPTY] = 0;
  for (int i = 0; i < 4; ++i) pos.castling[i] = CASTLE_ALLOWED;
  resetCastlingStart();
}

bool squareAttacked(const Position& pos, int target, int attacker) {
  return attackingSlot(pos, target, attacker, sideConstants[attacker].firstSlot) >= 0;
}

bool insufficientMaterial(const Position& pos) {
  int count[2] = {0, 0};
  int lone[2] = {-1, -1};
  for (int side = 0; side < 2; ++side) {
    // Starting at + 1 skips the king, so the counts cover only the other men. Two men on one side
    // are always taken as enough, even two knights.
    for (int i = side * 16 + 1; i < side * 16 + 16; ++i) {
      if (pos.pieceSquare[i] < 0) continue;
      ++count[side];
      lone[side] = i;
    }
  }
  if (count[0] >= 2 || count[1] >= 2) return false;
  if (count[0] == 0 && count[1] == 0) return true;
  if (count[0] == 1 && count[1] == 1) {
    if (pos.pieceKind[lone[0]] != BISHOP || pos.pieceKind[lone[1]] != BISHOP) return false;
    const int s0 = pos.pieceSquare[lone[0]], s1 = pos.pieceSquare[lone[1]];
    // Equal parity of file plus rank means bishops on the same square colour: c1 gives 2 and f8
    // gives 12, both even, hence a draw.
    return (fileOf(s0) + rankOf(s0)) % 2 == (fileOf(s1) + rankOf(s1)) % 2;
  }
  const int only = count[0] == 1 ? lone[0] : lone[1];
  const int kind = pos.pieceKind[only];
  return kind == BISHOP || kind == KNIGHT;
}

namespace {

// Castling right lost when the given slot of `side` moves or is captured.
inline void loseRookRight(Position& p, const SideConstants& c, int slot) {
  // Testing for CASTLE_ALLOWED first keeps a CASTLE_DONE word from being turned into CASTLE_LOST.
  if (slot == c.shortRookSlot && p.castling[c.shortCastleIndex] == CASTLE_ALLOWED)
    p.castling[c.shortCastleIndex] = CASTLE_LOST;
  else if (slot == c.longRookSlot && p.castling[c.longCastleIndex] == CASTLE_ALLOWED)
    p.castling[c.longCastleIndex] = CASTLE_LOST;
}

// Makes `move` of Side on p (no legality test); returns the captured slot.
template <int Side>
int applyMove(Position& p, Move move) {
  constexpr int Other = 1 - Side;
  const SideConstants& me = sideConstants[Side];
  const SideConstants& them = sideConstants[Other];
  if (isCastlingMove(move)) [[unlikely]] {
    // The castled square may hold the castling rook itself: castling takes nothing.
    const bool isShort = moveKind(move) == MOVE_CASTLE_SHORT;
    placeCastlingMen(p, Side, move);
    p.castling[me.shortCastleIndex] = isShort ? CASTLE_DONE : CASTLE_LOST;
    p.castling[me.longCastleIndex] = isShort ? CASTLE_LOST : CASTLE_DONE;
    return EMPTY;
  }
  const int from = moveFrom(move), to = moveTo(move);
  const int piece = p.board[from];
  int captured = p.board[to];
  p.board[from] = EMPTY;
  p.pieceSquare[piece] = to;
  p.board[to] = piece;
  const int sign = Side == WHITE ? 1 : -1;
  if (captured != EMPTY) {
    p.pieceSquare[captured] = -1;
    p.materialBalance += sign * p.pieceValue[captured];
    if (p.pieceKind[captured] == them.pawnKind) {
      --p.pawnCount[Other];
    } else {
      --p.pieceCount[Other];
      p.nonPawnMaterial[Other] -= p.pieceValue[captured];
    }
    loseRookRight(p, them, captured);
  }
  switch (moveKind(move)) {
    case MOVE_NORMAL:
      if (p.castling[me.shortCastleIndex] == CASTLE_ALLOWED || p.castling[me.longCastleIndex] == CASTLE_ALLOWED) {
        if (piece == me.kingSlot) {
          p.castling[me.shortCastleIndex] = CASTLE_LOST;
          p.castling[me.longCastleIndex] = CASTLE_LOST;
        } else {
          loseRookRight(p, me, piece);
        }
      }
      break;
    case MOVE_EN_PASSANT: {
      const int victimSq = to - me.pawnDir;
      captured = p.board[victimSq];
      if (captured != EMPTY) {
        p.board[victimSq] = EMPTY;
        p.pieceSquare[captured] = -1;
        p.materialBalance += sign * p.pieceValue[captured];
        --p.pawnCount[Other];
      }
      break;
    }
    default: {  // promotions
      static constexpr int valueSlot[4] = {1, 2, 4, 6};
      const int kindIndex = int((move >> 12) & 3);
      const int v = p.pieceValue[valueSlot[kindIndex]];
      p.pieceKind[piece] = QUEEN + kindIndex;
      p.nonPawnMaterial[Side] += v;
      --p.pawnCount[Side];
      ++p.pieceCount[Side];
      p.materialBalance += sign * (v - p.pieceValue[piece]);
      p.pieceValue[piece] = v;
      break;
    }
  }
  return captured;
}

// True when M's king is left attacked after `move` (for castling also the
// square passed and the from-square).
template <int Side>
bool kingLeftAttacked(const Position& p, Move move) {
  constexpr int Other = 1 - Side;
  const int kingSq = p.pieceSquare[sideConstants[Side].kingSlot];
  if (kingSq < 0) return false;
  if (squareAttacked(p, kingSq, Other)) return true;
  const Move kind = moveKind(move);
  if (move != 0 && (kind == MOVE_CASTLE_SHORT || kind == MOVE_CASTLE_LONG)) {
    if (!classicCastling(Side)) return castlingWayAttacked(p, Side, move);
    const int to = moveTo(move);
    if (squareAttacked(p, kind == MOVE_CASTLE_SHORT ? to - 1 : to + 1, Other)) return true;
    if (squareAttacked(p, moveFrom(move), Other)) return true;
  }
  return false;
}

}  // namespace

// Move 0 plays nothing and just tests Side's king where it stands. A null list returns before any
// listing, so the recursion goes one level deep.
template <int Side>
uint32_t makeMove(Move* list, Move move, Position* pos) {
  constexpr int Other = 1 - Side;
  Position p;
  std::memcpy(&p, pos, sizeof p);
  int captured = EMPTY;
  if (move != 0) captured = applyMove<Side>(p, move);
  if (kingLeftAttacked<Side>(p, move)) return move | MOVE_ILLEGAL;
  p.lastMove = lastMoveWord(move, captured);
  if (list == nullptr) return move;

  // Passing the move just made lets the lister add en passant replies to a double step.
  const int n = listPseudoMoves<Other>(p, p.castling, list, move);
  int legal = 0;
  for (int i = 0; i < n; ++i) {
    // Illegal replies stay in the list with their mark, so readers have to check each entry.
    list[i] = makeMove<Other>(nullptr, list[i], &p);
    if (!isIllegalEntry(list[i])) ++legal;
  }
  list[n] = 0;
  // Written back before the end-of-game tests, so on mate or stalemate the caller still gets the
  // final position.
  std::memcpy(pos, &p, sizeof p);
  // With no legal reply, move 0 tests the king of the side to move: attacked returns exactly
  // MOVE_ILLEGAL, hence mate, otherwise 0 and stalemate.
  if (legal == 0) return makeMove<Other>(nullptr, 0, &p) == MOVE_ILLEGAL ? STATUS_CHECKMATE : STATUS_STALEMATE;
  if (insufficientMaterial(p)) return STATUS_INSUFFICIENT_MATERIAL;
  return move;
}

// The header only declares the template, so both colours must be instantiated here for other
// callers to link.
template uint32_t makeMove<WHITE>(Move*, Move, Position*);
template uint32_t makeMove<BLACK>(Move*, Move, Position*);

// Leaves below a position whose side to move has `list` as its moves.
uint64_t perft(const Position& pos, const Move* list, int side, int depth) {
  uint64_t total = 0;
  if (depth == 1) {
    for (const Move* e = list; *e; ++e)
      if (!isIllegalEntry(*e)) ++total;
    return total;
  }
  Move replies[MOVE_LIST_SIZE];
  for (const Move* e = list; *e; ++e) {
    if (isIllegalEntry(*e)) continue;
    Position next = pos;
    makeSideMove(side, replies, moveCode(*e), &next);
    total += perft(next, replies, 1 - side, depth - 1);
  }
  return total;
}
