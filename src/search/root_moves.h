// The root list as an analyst shapes it: the moves chosen for the search (a move list to
// search alone, or moves left out), and the several best lines of a multi-line search.
#pragma once
#include <atomic>
#include <cstdint>

#include "board/position.h"

struct SearchThread;

// Lines a multi-line search reports; 1 is the ordinary search.
constexpr int MIN_SEARCH_LINES = 1;
constexpr int MAX_SEARCH_LINES = 16;
// Written by the front end between searches (options); the driver reads it once per search.
extern std::atomic<int> searchLines;
// Sets searchLines; false (and no change) outside its bounds.
bool setSearchLines(int lines);

// The moves the searches of one position may play; empty (zeroed) it leaves every move in.
// Its owner empties it whenever the position changes.
struct RootChoice {
  int onlyListed;  // 1: only the listed moves are searched; 0: the listed moves are left out
  int count;
  Move moves[MOVE_LIST_SIZE];
};

enum RootChoiceStep : int { EXCLUDE_MOVE, INCLUDE_MOVE, EXCLUDE_ALL, INCLUDE_ALL };

// One step on the choice; `move` is a legal move of its position, unused by the ALL steps.
void changeRootChoice(RootChoice& choice, RootChoiceStep step, Move move);
inline void clearRootChoice(RootChoice& choice) { changeRootChoice(choice, INCLUDE_ALL, 0); }

// Marks the root moves the choice leaves out as illegal entries, so that the search passes
// them over; true when it marked any. A choice that would leave no legal move marks nothing
// when `mustMove` (a game goes on). Owned by the search thread from here to releaseRootChoice.
bool applyRootChoice(const RootChoice* choice, Move* rootMoves, bool mustMove);
// Takes the marks off again, wherever the search has moved the entries.
void releaseRootChoice(Move* rootMoves);

// Reads searchLines (at least `leastLines`) for the search about to start on `rootMoves`; true
// when it reports more than one line.
bool prepareSearchLines(const Move* rootMoves, int leastLines = MIN_SEARCH_LINES);
bool multiLineSearch();

// What the multi-line iteration asks of the driver: the score of a root move for the side
// to move after it (as searchRootMove), and the thinking line of one line (1 the best).
struct LineSearchCalls {
  int (*searchMove)(SearchThread& t, int side, Move move, int flags, int depth, int alpha, int beta,
                    const Position& position);
  void (*printLine)(int depth, int score, int lineNumber);
};
// One iteration of the multi-line search over the thread's run: the first lines each with a
// full window, every later move against a null window at the last line's score and with a
// full window when it beats it. Only a complete iteration gives a result: then the lines are
// printed best first and the best one stays published. Left by the long jump at any point.
void searchLinesIteration(SearchThread& t, const LineSearchCalls& calls);

// The lines of the search's last complete multi-line iteration, best first: none before one
// completes. Read by the search thread once the iterations are over.
int completedLineCount();
int completedLineScore(int index);
Move completedLineMove(int index);
// Makes line `index` the current and the published variation.
void publishCompletedLine(int index);

// Another front end's report of the root move being searched, its number among the legal root
// moves counted from 1; null (the default) reports nothing. Set before any search.
using RootMovePrinter = void (*)(int depth, Move move, int number);
void setRootMovePrinter(RootMovePrinter printer);
// Reports the root move about to be searched, once the search has run a second (GUIs show it
// then); `list` is the root list, `index` the move's place in it.
void reportRootMove(int depth, const Move* list, int index);
