// The game record: the one game being played, its history and the rules of its end.
#pragma once
#include <atomic>
#include <cstdint>

#include "board/position.h"
#include "board/repetition.h"
#include "search/root_moves.h"

struct HistoryEntry {
  int16_t move;           // low 16 bits of the move
  int16_t captured;       // captured slot, 32 for none (the pawn's slot for en passant)
  int16_t castling;       // castling states before the move, packCastling
  int16_t halfmoves = 0;  // the FEN's half-move count after the move: plies since a capture or pawn move
};

// The game's own board: Position words 0..128 and 133..165.
using GameBoard = PieceArrays;

// Longest PositionKey: eight ranks of nine characters plus " w KQkq e3", and the terminator.
constexpr int SETUP_TEXT_SIZE = 96;

constexpr int HISTORY_START_CAPACITY = 80;
constexpr int HISTORY_GROWTH = 40;

struct Game {
  HistoryEntry* history;
  int historyCapacity;
  int historyTop;           // -1 = empty
  int plyIndex;             // index of the last move made, -1 before the first
  int depthLimit;           // deepest iteration of the next think (999: none)
  uint64_t nodeLimit;       // nodes the next think may visit, 0 no limit
  uint64_t nodesPerSecond;  // the next think's clock counts nodes over this rate, 0 real time
  int standardStart;        // 1 after newGame, 0 after a set-up
  char setupText[SETUP_TEXT_SIZE];
  int hasSetupText;
  int lastBookPly;  // half-moves made when the last book move was chosen, -1 none
  int bookOff;      // the next think does not consult the book (a UCI go without clocks), 0 it may
  // The move counters of the game's start position (a FEN's last two fields) and its side to
  // move: what the game's FEN counts its counters from.
  int startHalfmoves, startFullmove, startSide;
  int halfmoves;  // the FEN's half-move count of the current position
  int epSquare;   // en-passant target created by the last move, 0 none
  GameBoard gameBoard;
  int sideToMove;
  int32_t castling[4];
  Move moveList[MOVE_LIST_SIZE];  // moves of the side to move, illegal entries included
  Position position;              // working position
  int resultState;                // ResultState: whether the game goes on
  int64_t targetTime, maxTime;    // milliseconds
  int resignCount, lastScore;
  Move lastMoveMade;
  Move ponderMove, ponderReply;
  int64_t ponderTime;  // milliseconds the last ponder search ran
  int ponderDepth, ponderScore;
  RepetitionTable* repetition;  // the game's positions
  RootChoice rootChoice;        // root moves the user chose here; emptied by any change of position
};

// Whether the game goes on (Game::resultState).
enum ResultState : int {
  RESULT_ON = 0,
  RESULT_ILLEGAL_SETUP = 1,  // no move is accepted until NEW or a valid set-up
  RESULT_CHECKMATE = 2,
  RESULT_STALEMATE = 3,
};

// Targets of goToPly besides a ply number.
enum PlyTarget : int {
  PLY_BACK_ONE = -1,     // take back the last move made
  PLY_FORWARD_ONE = -2,  // replay the next move of the history
  PLY_HISTORY_END = -3,  // replay every move of the history
};

// Result codes of makeGameMove.
enum GameMoveResult : int {
  GAME_REFUSED = -2,
  GAME_NO_MATCH = -1,
  GAME_GOES_ON = 0,
  GAME_PROMOTE = 1,
  GAME_MATE = 2,
  GAME_STALEMATE = 3,
  GAME_REPETITION = 4,
  GAME_FIFTY_MOVES = 5,
  GAME_MATERIAL = 6,
  GAME_RESIGN = 10,
};

// Book bookkeeping the game layer resets: consultations left before the book is given up.
constexpr int BOOK_MISS_LIMIT = 10;
extern int bookMissesLeft;
extern std::atomic<int> bookDisabled;  // a front end may turn the book off while a search runs

// Builds the start-up tables (once per process) and the game, then starts a new game.
void initGame(Game& game);
void destroyGame(Game& game);

// A new game: the start position, the tables cleared, the book's misses restored, a new seed.
void newGame(Game& game);
// The start position with an empty history, keeping the tables, the book's misses and the
// seed: for a front end that sends the whole game again before every move.
void resetToStartPosition(Game& game);
void listGameMoves(Game& game);
void setStartPosition(Game& game, Position& pos);
void exportPosition(const Game& game, Position& pos);
void importPosition(Game& game, const Position& pos);
// The code of the legal move `move` names (by its squares, a promotion also by its piece), 0 for none.
Move legalGameMove(const Game& game, Move move);
int makeGameMove(Game& game, Move move);
int goToPly(Game& game, int target);

int packCastling(const int32_t* castling);
void unpackCastling(int packed, int32_t* castling);

// Empties the history (a grown array shrinks back to its start size).
void resetHistory(Game& game);
// Square passed over by a pawn double step on `board` when an enemy pawn stands
// beside its arrival square, else 0.
int enPassantTarget(const GameBoard& board, Move move);
// Number of half-moves made.
inline int gamePly(const Game& game) { return game.plyIndex + 1; }
