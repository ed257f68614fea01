// Thinking control: the stop handshake, the search thread and the time budget.
#pragma once
#include <atomic>
#include <cstdint>

#include "board/position.h"
#include "platform/thread.h"
#include "search/root_moves.h"

struct Game;

// Guards the game board and move list while the search thread makes its move;
// the command loop holds it to read them during a search (PRINT).
extern Mutex gameMutex;

// Ends any running search and returns once the search thread is gone; a
// thinking thread still plays its best move ("?").
void stopSearch();
// The same, but a thinking thread ends without playing or printing a move
// (FORCE, NEW, UNDO, REMOVE, EDIT, POSITION, PARTIE, RESULT, QUIT).
void abandonSearch();
// True while the search thread thinks or analyses; false once it has played its move (it
// may then be pondering) and when no thread runs.
bool searchIsThinking();
// Ends a search that only ponders (or waits to ponder); a thinking search goes on.
void stopPondering();
// What a think produced: the search result word (move in the low 16 bits, score
// in the high 16; -1 when the game is over) and whether the book supplied the move.
struct ThinkResult {
  int word;
  bool fromBook;
  uint64_t nodes = 0;  // nodes this think searched (none for a book move or a pondered reply)
  int depth = 0;       // the iteration the move's score comes from, 0 when no search ran
};
// Thinks once on the game's position (on the calling thread).
ThinkResult think(Game& game);
// Searches the position after the predicted move until stopped; the reply found or 0.
int ponder(Game& game);
// Ponder bookkeeping from the current principal variation after a think that plays `played`.
// A variation that starts with another move (a root move that tied the best one) predicts
// nothing and is dropped, so that no later search continues it from the wrong position.
void afterSearch(Game& game, int depth, Move played);
// Starts the search thread on the game; false when it cannot be started.
bool startSearchThread(Game& game, int* resultWord);
// Runs fn(arg) on the search thread, one thread kept from search to search (its ordering
// tables live on); false when it cannot be started. No search may be running.
bool runOnSearchThread(void* (*fn)(void*), void* arg);

// One step on the root moves the game's next searches of its position may play (exclude
// or include a move, or all); a move text that is no legal move there is ignored (false).
bool chooseRootMove(Game& game, RootChoiceStep step, const char* moveText);
// Only the legal moves among the blank-separated move texts at the start of `moveTexts` (up to
// the first word that is no move text) are searched; with none of them legal every move is.
// Returns the number of moves chosen.
int chooseOnlyRootMoves(Game& game, const char* moveTexts);

bool moveIsListed(Move move, const Move* list);
void moveToFront(Move move, Move* list);

// The pause between the engine's move and its pondering: a tenth of a second, cut short as
// soon as the command loop waits to stop the search (the opponent's reply came), so that a
// fast reply is answered at once. Returns the milliseconds waited.
int pauseBeforePondering();

// How long a book move waits before it is sent when a searched move would get `targetMs`: a
// short pause, never longer than that budget, and none when the budget is tiny.
int64_t bookMovePauseMs(int64_t targetMs);

// Resign rule on the engine's score s after a move: returns true when it resigns now.
bool applyResignRule(Game& game, int s);
