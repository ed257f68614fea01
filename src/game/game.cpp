#include "game/game.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "board/castling.h"
#include "board/hashkeys.h"
#include "board/movegen.h"
#include "board/shared_flags.h"
#include "board/tables.h"
#include "egtb/probe.h"
#include "game/startup.h"
#include "platform/clock.h"
#include "search/ttable.h"

int bookMissesLeft = BOOK_MISS_LIMIT;
std::atomic<int> bookDisabled{0};

namespace {

RepetitionTable gameRepetitionTable;  // owned by the command loop between searches

// Grows in steps of HISTORY_GROWTH until `needed` entries fit: 81 entries with a capacity of 80
// give 120. After destroyGame the pointer is null, and realloc then allocates afresh.
void ensureHistory(Game& game, int needed) {
  if (needed <= game.historyCapacity) return;
  int capacity = game.historyCapacity;
  while (capacity < needed) capacity += HISTORY_GROWTH;
  auto* grown = static_cast<HistoryEntry*>(realloc(game.history, sizeof(HistoryEntry) * capacity));
  if (!grown) {
    fprintf(stderr, "out of memory for the game history\n");
    exit(1);
  }
  game.history = grown;
  game.historyCapacity = capacity;
}

// Lists the moves of the side to move in the unchanged working position.
uint32_t listSideToMove(Game& game) { return makeSideMove(1 - game.sideToMove, game.moveList, 0, &game.position); }

// A legal en-passant capture stands in the list of the side to move.
bool enPassantListed(const Move* list) {
  for (const Move* e = list; *e != 0; ++e)
    if (!isIllegalEntry(*e) && moveKind(*e) == MOVE_EN_PASSANT) return true;
  return false;
}

// Undoes one history entry on the game board (the mover is the side not to move).
void undoEntry(Game& game, const HistoryEntry& h) {
  GameBoard& b = game.gameBoard;
  const Move move = uint16_t(h.move);
  if (isCastlingMove(move)) {
    game.sideToMove ^= 1;
    unplaceCastlingMen(b, game.sideToMove, move);
    return;
  }
  const int from = moveFrom(move), to = moveTo(move);
  const int piece = b.board[to];
  b.board[from] = piece;
  if (piece != EMPTY) b.pieceSquare[piece] = from;
  b.board[to] = EMPTY;
  if (h.captured != EMPTY) {
    b.board[to] = h.captured;
    b.pieceSquare[h.captured] = to;
  }
  game.sideToMove ^= 1;
  const int mover = game.sideToMove;
  switch (moveKind(move)) {
    case MOVE_EN_PASSANT: {
      const int victim = mover == WHITE ? to - 8 : to + 8;
      b.board[to] = EMPTY;
      if (h.captured != EMPTY) {
        b.board[victim] = h.captured;
        b.pieceSquare[h.captured] = victim;
      }
      break;
    }
    case MOVE_NORMAL: break;
    default: b.pieceKind[piece] = mover == WHITE ? WHITE_PAWN : BLACK_PAWN; break;
  }
}

// Replays one history entry with the generator of the side to move, listing the replies.
bool replayEntry(Game& game, const HistoryEntry& h) {
  const Move move = uint16_t(h.move);
  const int ep = enPassantTarget(game.gameBoard, move);
  exportPosition(game, game.position);
  const uint32_t r = makeSideMove(game.sideToMove, game.moveList, move, &game.position);
  if (r & MOVE_ILLEGAL) return false;
  importPosition(game, game.position);
  game.sideToMove ^= 1;
  game.epSquare = ep;
  return true;
}

}  // namespace

// Each state from -1 to 2 is raised by one and takes two bits, White short lowest. States 1, 0,
// -1, 2 give 2 + 4 + 0 + 192 = 198.
int packCastling(const int32_t* c) {
  return (c[WHITE_SHORT] + 1) | (c[WHITE_LONG] + 1) << 2 | (c[BLACK_SHORT] + 1) << 4 | (c[BLACK_LONG] + 1) << 6;
}

void unpackCastling(int packed, int32_t* c) {
  c[WHITE_SHORT] = (packed & 3) - 1;
  c[WHITE_LONG] = (packed >> 2 & 3) - 1;
  c[BLACK_SHORT] = (packed >> 4 & 3) - 1;
  c[BLACK_LONG] = (packed >> 6 & 3) - 1;
}

// Call it before the move is made, since it reads the pawn on its starting square. A step from 12
// to 28 looks for an enemy pawn on 27 and 29 and returns 20. Whether the capture is legal is not
// tested.
int enPassantTarget(const GameBoard& b, Move move) {
  const int from = moveFrom(move), to = moveTo(move);
  const int piece = b.board[from];
  if (piece == EMPTY) return 0;
  const int kind = b.pieceKind[piece];
  if (kind != WHITE_PAWN && kind != BLACK_PAWN) return 0;
  if (std::abs(to - from) != 16) return 0;
  const int enemyPawn = kind == WHITE_PAWN ? BLACK_PAWN : WHITE_PAWN;
  const int f = fileOf(to);
  for (int side = -1; side <= 1; side += 2) {
    // Without this test a pawn on an edge file would find a neighbour on the opposite edge of
    // another rank.
    if ((side < 0 && f == 0) || (side > 0 && f == 7)) continue;
    const int b2 = b.board[to + side];
    if (b2 != EMPTY && b.pieceKind[b2] == enemyPawn) return (from + to) / 2;
  }
  return 0;
}

// Copies only pieces and castling; clocks, phase and counts in `pos` keep their values.
void exportPosition(const Game& game, Position& pos) {
  memcpy(pos.pieceSquare, game.gameBoard.pieceSquare, sizeof pos.pieceSquare);
  memcpy(pos.board, game.gameBoard.board, sizeof pos.board);
  memcpy(pos.pieceKind, game.gameBoard.pieceKind, sizeof pos.pieceKind);
  memcpy(pos.pieceValue, game.gameBoard.pieceValue, sizeof pos.pieceValue);
  memcpy(pos.castling, game.castling, sizeof pos.castling);
}

// The side to move and the en-passant square are not part of the copy, so callers set them
// separately.
void importPosition(Game& game, const Position& pos) {
  memcpy(game.gameBoard.pieceSquare, pos.pieceSquare, sizeof pos.pieceSquare);
  memcpy(game.gameBoard.board, pos.board, sizeof pos.board);
  memcpy(game.gameBoard.pieceKind, pos.pieceKind, sizeof pos.pieceKind);
  memcpy(game.gameBoard.pieceValue, pos.pieceValue, sizeof pos.pieceValue);
  memcpy(game.castling, pos.castling, sizeof pos.castling);
}

void setStartPosition(Game& game, Position& pos) {
  setStartPieces(pos);
  game.epSquare = 0;
}

void resetHistory(Game& game) {
  clearRootChoice(game.rootChoice);
  game.historyTop = -1;
  if (game.historyCapacity > HISTORY_START_CAPACITY) {
    auto* shrunk = static_cast<HistoryEntry*>(realloc(game.history, sizeof(HistoryEntry) * HISTORY_START_CAPACITY));
    // If shrinking fails, the larger array is still valid and stays in use with its old capacity.
    if (shrunk) {
      game.history = shrunk;
      game.historyCapacity = HISTORY_START_CAPACITY;
    }
  }
}

void initGame(Game& game) {
  initStartupTables();
  // This drops the history pointer without freeing it, so `game` must not own a history yet.
  memset(&game, 0, sizeof game);
  game.history = static_cast<HistoryEntry*>(malloc(sizeof(HistoryEntry) * HISTORY_START_CAPACITY));
  if (!game.history) {
    fprintf(stderr, "out of memory for the game history\n");
    exit(1);
  }
  game.historyCapacity = HISTORY_START_CAPACITY;
  game.historyTop = -1;
  // Set before newGame, which clears the table only through this pointer.
  game.repetition = &gameRepetitionTable;
  clearRepetitionTable(game.repetition);
  newGame(game);
  game.targetTime = game.maxTime = 6000;
  game.hasSetupText = 0;
}

void destroyGame(Game& game) {
  free(game.history);
  // With the pointer null and the flag below cleared, a second call does nothing.
  game.history = nullptr;
  game.historyCapacity = 0;
  if (tablebasesReady) {
    closeTablebases();
    tablebasesReady = 0;
  }
}

void resetToStartPosition(Game& game) {
  Position start;
  setStartPosition(game, start);
  importPosition(game, start);
  game.sideToMove = WHITE;
  engineState.rootSide.store(WHITE, std::memory_order_relaxed);
  game.startHalfmoves = game.halfmoves = 0;
  game.startFullmove = 1;
  game.startSide = WHITE;
  game.lastMoveMade = game.ponderMove = 0;
  game.resultState = RESULT_ON;
  game.position.materialBalance = 0;
  game.position.phase = 0;
  game.position.pieceCount[0] = game.position.pieceCount[1] = 0;
  game.position.pawnCount[0] = game.position.pawnCount[1] = 0;
  game.position.halfmoveClock = 0;
  game.plyIndex = -1;
  game.ponderTime = 0;
  game.depthLimit = 999;
  game.nodeLimit = 0;
  game.nodesPerSecond = 0;
  resetHistory(game);
  game.standardStart = 1;
  game.epSquare = 0;
  if (game.repetition) clearRepetitionTable(game.repetition);
  game.resignCount = game.lastScore = 0;
  game.lastBookPly = -1;
}

void newGame(Game& game) {
  resetToStartPosition(game);
  bookMissesLeft = BOOK_MISS_LIMIT;
  clearTranspositionTable();
  srand(clockSeed());
}

// Move 0 changes nothing on the board, so the black generator only lists the replies, which are
// White's moves.
void listGameMoves(Game& game) {
  exportPosition(game, game.position);
  makeBlackMove(game.moveList, 0, &game.position);
}

namespace {

// The legal entry that `move` names: found by its squares, then exactly for a promotion; null
// when none does. `pieceMissing` is set when the squares name a promotion and `move` has no piece.
// The wing that `move` castles on when it is written as the king taking its own castling rook
// (Chess960 notations only), else -1.
int kingTakesRookWing(const Game& game, Move move) {
  if (!chess960Mode()) return -1;
  const SideConstants& me = sideConstants[game.sideToMove];
  const GameBoard& b = game.gameBoard;
  if (b.board[moveFrom(move)] != me.kingSlot) return -1;
  const int target = b.board[moveTo(move)];
  if (target == me.shortRookSlot && game.castling[me.shortCastleIndex] == CASTLE_ALLOWED) return WING_SHORT;
  if (target == me.longRookSlot && game.castling[me.longCastleIndex] == CASTLE_ALLOWED) return WING_LONG;
  return -1;
}

// The legal castling entry on a wing, or null.
const Move* castlingEntry(const Game& game, int wing) {
  for (const Move* e = game.moveList; *e != 0; ++e)
    if (!isIllegalEntry(*e) && isCastlingMove(*e) && castlingWing(*e) == wing) return e;
  return nullptr;
}

const Move* findLegalEntry(const Game& game, Move move, bool& pieceMissing) {
  pieceMissing = false;
  // O-O and O-O-O name the wing, wherever the king stands; so does the king taking its rook.
  if (isCastlingMove(move)) return castlingEntry(game, castlingWing(move));
  const int wing = kingTakesRookWing(game, move);
  if (wing >= 0) return castlingEntry(game, wing);
  // In Chess960 the king's squares alone never name castling: they are a king move.
  const bool squaresCastle = !chess960Mode();
  const Move* entry = nullptr;
  for (const Move* e = game.moveList; *e != 0; ++e) {
    if (!isIllegalEntry(*e) && (*e & MOVE_SQUARES_MASK) == (move & MOVE_SQUARES_MASK) &&
        (squaresCastle || !isCastlingMove(*e))) {
      entry = e;
      break;
    }
  }
  if (!entry || !isPromotion(*entry)) return entry;
  if (!isPromotion(move)) {
    pieceMissing = true;
    return nullptr;
  }
  for (const Move* e = game.moveList; *e != 0; ++e)
    if (!isIllegalEntry(*e) && (moveCode(*e)) == moveCode(move)) return e;
  return nullptr;
}

}  // namespace

Move legalGameMove(const Game& game, Move move) {
  bool pieceMissing = false;
  const Move* entry = findLegalEntry(game, move, pieceMissing);
  return entry ? moveCode(*entry) : 0;
}

int makeGameMove(Game& game, Move move) {
  bool pieceMissing = false;
  const Move* entry = findLegalEntry(game, move, pieceMissing);
  if (pieceMissing) return GAME_PROMOTE;
  if (!entry) return GAME_NO_MATCH;
  const Move made = moveCode(*entry);
  clearRootChoice(game.rootChoice);
  const GameBoard& b = game.gameBoard;
  const int from = moveFrom(made), to = moveTo(made);
  const int victimSquare = moveKind(made) == MOVE_EN_PASSANT ? (game.sideToMove == WHITE ? to - 8 : to + 8) : to;
  // Castling takes nothing, though in Chess960 its king may go where its rook stands.
  const int captured = isCastlingMove(made) ? EMPTY : b.board[victimSquare];
  const HistoryEntry record{int16_t(made), int16_t(captured), int16_t(packCastling(game.castling))};
  const int mover = b.board[from];
  const bool irreversible = b.pieceKind[mover] > KNIGHT || captured != EMPTY || moveKind(made) != MOVE_NORMAL;
  // The FEN's count restarts at a capture or a pawn move only (castling goes on counting).
  const bool countRestarts = b.pieceKind[mover] > KNIGHT || captured != EMPTY;
  const int ep = enPassantTarget(b, made);

  exportPosition(game, game.position);
  // A refused move leaves position and list untouched.
  const uint32_t r = makeSideMove(game.sideToMove, game.moveList, made, &game.position);
  if (r & MOVE_ILLEGAL) return GAME_REFUSED;
  // The move is made: record it, dropping any taken-back moves above it.
  game.plyIndex += 1;
  game.historyTop = game.plyIndex - 1;
  ensureHistory(game, game.plyIndex + 1);
  game.halfmoves = countRestarts ? 0 : game.halfmoves < INT16_MAX ? game.halfmoves + 1 : INT16_MAX;
  game.history[++game.historyTop] = record;
  game.history[game.historyTop].halfmoves = int16_t(game.halfmoves);
  game.lastMoveMade = made;
  game.epSquare = ep;
  importPosition(game, game.position);
  game.sideToMove ^= 1;
  engineState.rootSide.store(game.sideToMove, std::memory_order_relaxed);

  if (r == STATUS_CHECKMATE) {
    game.resultState = RESULT_CHECKMATE;
    return GAME_MATE;
  }
  if (r == STATUS_STALEMATE) {
    game.resultState = RESULT_STALEMATE;
    return GAME_STALEMATE;
  }
  if (r == STATUS_INSUFFICIENT_MATERIAL) return GAME_MATERIAL;
  const uint64_t salt = ep != 0 && enPassantListed(game.moveList) ? enPassantSalt(ep) : 0;
  const int count = recordGamePosition(game.repetition, game.sideToMove, irreversible, game.position, salt);
  if (count == 3) return GAME_REPETITION;
  if (count == 100) return GAME_FIFTY_MOVES;
  return GAME_GOES_ON;
}

int goToPly(Game& game, int target) {
  if (target == PLY_BACK_ONE) target = game.plyIndex;
  else if (target == PLY_FORWARD_ONE) target = game.plyIndex + 2;
  else if (target == PLY_HISTORY_END) target = game.historyTop + 1;

  if (target >= 0 && target <= game.plyIndex) {
    for (int i = game.plyIndex; i >= target; --i) undoEntry(game, game.history[i]);
    game.plyIndex = target - 1;
    unpackCastling(game.history[target].castling, game.castling);
    clearRepetitionTable(game.repetition);
    game.position.halfmoveClock = 0;
    game.resultState = RESULT_ON;
    if (game.plyIndex <= 19) bookMissesLeft = BOOK_MISS_LIMIT;
    game.epSquare = 0;
    // Re-make the last move from the position before it, so that the list holds
    // the en-passant capture it allows and the en-passant square is restored.
    if (game.plyIndex >= 0) {
      const HistoryEntry& last = game.history[game.plyIndex];
      undoEntry(game, last);
      unpackCastling(last.castling, game.castling);
      replayEntry(game, last);
    }
  } else {
    if (target <= game.plyIndex + 1 || target > game.historyTop + 1) return 1;
    for (int i = game.plyIndex + 1; i <= target - 1; ++i) replayEntry(game, game.history[i]);
    game.plyIndex = target - 1;
  }
  engineState.rootSide.store(game.sideToMove, std::memory_order_relaxed);
  game.halfmoves = game.plyIndex >= 0 ? game.history[game.plyIndex].halfmoves : game.startHalfmoves;
  exportPosition(game, game.position);
  // The phase a search wrote back belongs to a later position: the next root judges again.
  game.position.phase = 0;
  // Otherwise the replay of the last move has listed the replies, en passant included.
  if (game.plyIndex < 0) listSideToMove(game);
  game.lastMoveMade = game.ponderMove = 0;
  clearRootChoice(game.rootChoice);
  tableAge = 0;
  return 0;
}
