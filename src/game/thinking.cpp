#include "game/thinking.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "board/movegen.h"
#include "board/shared_flags.h"
#include "game/game.h"
#include "game/log.h"
#include "game/notation.h"
#include "game/result_text.h"
#include "game/time_control.h"
#include "platform/clock.h"
#include "search/driver.h"
#include "search/line_repetition.h"
#include "search/pv.h"
#include "search/pv_text.h"
#include "search/search_thread.h"
#include "search/strength.h"
#include "search/ttable.h"

Mutex gameMutex;

namespace {

std::atomic<int> abandonRequested{0};  // set by the command loop around abandonSearch
// Raised by the command loop before the thread starts, cleared by the thread once its move
// is out: a search running without it only ponders.
std::atomic<int> thinkingPhase{0};

struct ThreadStart {
  Game* game;
  int* result;
};
ThreadStart threadStart;  // written by the command loop before the thread starts, read by the thread
Worker searchWorker;      // the search thread, parked between searches

constexpr int ASPIRATION_WINDOW = 200;
constexpr int64_t BOOK_MOVE_DELAY_MS = 300;  // a book move is not sent at once...
constexpr int64_t BOOK_PAUSE_LEAST_MS = 50;  // ...unless a searched move would get less than this
constexpr int PONDER_PAUSE_MS = 100;         // a reply sent at once comes before pondering starts
constexpr int STOP_POLL_MS = 1;              // the steps of both waits: a stop is seen within one

void* searchThreadMain(void* arg) {
  const ThreadStart start = *static_cast<ThreadStart*>(arg);
  Game& game = *start.game;
  srand(clockSeed());
  const ThinkResult result = think(game);
  const int r = result.word;
  *start.result = r;
  const bool abandoned = abandonRequested.load() != 0;
  if (!engineState.analyzeMode.load() && !abandoned && r != -1) {
    const int s = moveScore(Move(r));
    chargeNodeClock(game.plyIndex, result.nodes);
    char annotation[PV_TEXT_SIZE + 32];
    logAnnotationText(annotation, sizeof annotation, s);
    lockMutex(gameMutex);
    logMove(game, Move(r), annotation);
    int code = makeGameMove(game, moveCode(Move(r)));
    if (code == GAME_GOES_ON && !result.fromBook && s != SCORE_BOOK && engineState.resignAllowed.load() &&
        applyResignRule(game, s))
      code = GAME_RESIGN;
    unlockMutex(gameMutex);
    // A move the game refuses (a root without legal moves) is never announced.
    if (code >= 0 && code != GAME_PROMOTE) {
      char text[8];
      coordinateText(Move(r), text);
      if (code == GAME_GOES_ON && result.fromBook) sleepMs(uint32_t(bookMovePauseMs(game.targetTime)));
      // The think is over before the front end can read its move: a GO sent on reading it
      // must find a search that gives way.
      thinkingPhase.store(0);
      if (code != GAME_RESIGN) printf("move %s\n", text);
      if (code != GAME_GOES_ON) printResult(game, code, text);
      fflush(stdout);
    }
    thinkingPhase.store(0);
    // After a result line the game is over for the front end: nothing to ponder on. A strength
    // level does not ponder: its moves come from its own node budget.
    if (engineState.ponderEnabled.load() && code == GAME_GOES_ON && !currentLevelPlan(false).active) {
      pauseBeforePondering();
      // Cleared before the test: a stop arriving in between is seen by the search.
      engineState.stopRequest.store(0);
      if (!engineState.stopPending.load()) ponder(game);
    }
  }
  thinkingPhase.store(0);
  engineState.searchRunning.store(0);
  return nullptr;
}

}  // namespace

void stopSearch() {
  if (!engineState.searchRunning.load()) return;
  engineState.stopPending.store(1);
  engineState.stopRequest.store(1);
  while (engineState.searchRunning.load()) sleepMs(STOP_POLL_MS);
  engineState.stopPending.store(0);
}

void abandonSearch() {
  abandonRequested.store(1);
  stopSearch();
  abandonRequested.store(0);
}

int pauseBeforePondering() {
  int waited = 0;
  while (waited < PONDER_PAUSE_MS && !engineState.stopPending.load()) {
    sleepMs(STOP_POLL_MS);
    waited += STOP_POLL_MS;
  }
  return waited;
}

int64_t bookMovePauseMs(int64_t targetMs) {
  if (targetMs < BOOK_PAUSE_LEAST_MS) return 0;
  return targetMs < BOOK_MOVE_DELAY_MS ? targetMs : BOOK_MOVE_DELAY_MS;
}

bool applyResignRule(Game& game, int s) {
  bool resign = false;
  if (s < -SCORE_MATE_BOUND) {
    game.resignCount = s < game.lastScore ? game.resignCount + 1 : 0;
    resign = game.resignCount == 7;
  } else if (s < -4000) {
    game.resignCount += 1;
    resign = game.resignCount == 3;
  } else {
    game.resignCount = 0;
  }
  game.lastScore = s;
  return resign;
}

namespace {

// The game's root as a search of it starts from.
Position gameRoot(const Game& game) {
  Position root = game.position;
  exportPosition(game, root);
  return root;
}

constexpr size_t MOVE_WORD_SIZE = 16;  // longest move word read; longer ones are no moves

// Copies the next blank-separated word (cut to the buffer) and steps past it; false at the end.
bool nextWord(const char*& p, char* word) {
  while (*p == ' ' || *p == '\t') ++p;
  if (*p == '\0') return false;
  size_t n = 0;
  for (; *p != '\0' && *p != ' ' && *p != '\t'; ++p)
    if (n + 1 < MOVE_WORD_SIZE) word[n++] = *p;
  word[n] = '\0';
  return true;
}

}  // namespace

bool chooseRootMove(Game& game, RootChoiceStep step, const char* moveText) {
  MutexLock lock(gameMutex);
  const bool all = step == EXCLUDE_ALL || step == INCLUDE_ALL;
  const Move move = all ? 0 : legalGameMove(game, parseCoordinateMove(moveText, game.sideToMove));
  if (!all && move == 0) return false;
  changeRootChoice(game.rootChoice, step, move);
  return true;
}

int chooseOnlyRootMoves(Game& game, const char* moveTexts) {
  MutexLock lock(gameMutex);
  clearRootChoice(game.rootChoice);
  int chosen = 0;
  char word[MOVE_WORD_SIZE];
  for (const char* p = moveTexts; nextWord(p, word);) {
    const Move parsed = parseCoordinateMove(word, game.sideToMove);
    if (parsed == 0) break;
    const Move move = legalGameMove(game, parsed);
    if (move == 0) continue;
    if (chosen++ == 0) changeRootChoice(game.rootChoice, EXCLUDE_ALL, 0);
    changeRootChoice(game.rootChoice, INCLUDE_MOVE, move);
  }
  return chosen;
}

bool moveIsListed(Move move, const Move* list) {
  for (const Move* e = list; *e != 0; ++e)
    if ((moveCode(*e)) == moveCode(move)) return true;
  return false;
}

void moveToFront(Move move, Move* list) {
  for (Move* e = list; *e != 0; ++e) {
    if ((moveCode(*e)) == moveCode(move)) {
      *e = list[0];
      list[0] = move;
      return;
    }
  }
}

void afterSearch(Game& game, int depth, Move played) {
  game.ponderReply = 0;
  game.ponderMove = 0;
  game.ponderTime = 0;
  game.ponderScore = -SCORE_INFINITE;
  game.ponderDepth = depth - 1;
  lockMutex(pvMutex);
  if (moveCode(currentPV[0]) != moveCode(played)) memset(currentPV, 0, sizeof currentPV);
  if (currentPV[0] != 0 && currentPV[1] != 0) {
    game.ponderMove = moveCode(currentPV[1]);
    if (currentPV[2] != 0) game.ponderReply = moveCode(currentPV[2]);
  }
  for (int shifts = 0; shifts < 2 && currentPV[0] != 0; ++shifts) {
    memmove(&currentPV[0], &currentPV[1], sizeof(Move) * (PV_LENGTH - 1));
    currentPV[PV_LENGTH - 1] = 0;
  }
  unlockMutex(pvMutex);
}

ThinkResult think(Game& game) {
  if (game.resultState != RESULT_ON) return ThinkResult{-1, false};
  if (!ensureTablesAllocated()) return ThinkResult{-1, false};
  // The search works on copies of the root list and position, so that the game
  // record is written only under gameMutex while the command loop may read it.
  Move rootMoves[MOVE_LIST_SIZE];
  memcpy(rootMoves, game.moveList, sizeof rootMoves);
  int previousScore = -SCORE_INFINITE, startDepth = 1, fresh = 1;
  // A strength level never plays a reply found by an earlier search.
  const bool level = currentLevelPlan(engineState.analyzeMode.load() != 0).active;
  if (!level && game.lastMoveMade != 0 && game.lastMoveMade == game.ponderMove) {
    game.ponderMove = 0;
    if (game.ponderReply != 0) {
      if (game.ponderTime >= game.targetTime && moveIsListed(game.ponderReply, rootMoves)) {
        const Move reply = moveCode(game.ponderReply);
        afterSearch(game, game.ponderDepth, reply);
        return ThinkResult{int(reply), false};
      }
      if (game.ponderTime < game.targetTime) {
        game.targetTime -= game.ponderTime;
        game.maxTime -= game.ponderTime;
        fresh = 0;
        startDepth = game.ponderDepth > 1 ? game.ponderDepth : 1;
        if (game.ponderScore >= -31999 && game.ponderScore <= 31999) previousScore = game.ponderScore;
        moveToFront(game.ponderReply, rootMoves);
      }
    }
  }
  Position position = gameRoot(game);
  copyRepetitionTable(&mainSearch.repetition, game.repetition);
  RootChoice choice;
  lockMutex(gameMutex);
  choice = game.rootChoice;
  unlockMutex(gameMutex);
  const SearchOutcome outcome = searchPosition(
      SearchRequest{game.sideToMove, rootMoves, previousScore, ASPIRATION_WINDOW, startDepth, game.targetTime,
                    game.maxTime, game.depthLimit, fresh, &position, 0, game.nodeLimit, &choice, game.nodesPerSecond});
  lockMutex(gameMutex);
  memcpy(game.moveList, rootMoves, sizeof rootMoves);
  // The phase sticks to the game: once out of the opening, a later root never
  // re-runs the opening test, even when pieces go back home.
  game.position.phase = outcome.phase;
  unlockMutex(gameMutex);
  afterSearch(game, outcome.depthReached, rootMoves[0]);
  return ThinkResult{int(withScore(rootMoves[0], outcome.score)), outcome.fromBook,
                     outcome.fromBook ? 0 : searchedNodes(), outcome.fromBook ? 0 : outcome.depthReached};
}

int ponder(Game& game) {
  if (game.resultState != RESULT_ON) return 0;
  if (game.ponderMove == 0) return int(game.ponderReply);
  Position p = game.position;
  int side = game.sideToMove;
  int previousScore = -SCORE_INFINITE, startDepth = 1, fresh = 1;
  if (!moveIsListed(game.ponderMove, game.moveList)) return 0;
  const Move predicted = moveCode(game.ponderMove);
  const int mover = p.board[moveFrom(predicted)];
  const bool irreversible = mover == EMPTY || p.pieceKind[mover] > KNIGHT || p.board[moveTo(predicted)] != EMPTY ||
                            moveKind(predicted) != MOVE_NORMAL;
  Move replies[MOVE_LIST_SIZE];
  const uint32_t r = makeSideMove(side, replies, predicted, &p);
  if ((r & MOVE_ILLEGAL) || r == STATUS_CHECKMATE || r == STATUS_STALEMATE) return 0;
  side = 1 - side;
  copyRepetitionTable(&mainSearch.repetition, game.repetition);
  const int count = recordGamePosition(&mainSearch.repetition, side, irreversible, p);
  if (count == 3 || count == 100) return 0;
  if (game.ponderReply != 0) {
    fresh = 0;
    startDepth = game.ponderDepth > 1 ? game.ponderDepth : 1;
    if (game.ponderScore >= -31999 && game.ponderScore <= 31999) previousScore = game.ponderScore;
    moveToFront(game.ponderReply, replies);
  }
  const uint32_t t0 = clockMs();
  // The lines of this search start with the predicted move, as the front end's board still stands before it.
  const SearchOutcome outcome = searchPosition(SearchRequest{side, replies, previousScore, ASPIRATION_WINDOW,
                                                             startDepth, NO_TIME_LIMIT, NO_TIME_LIMIT, game.depthLimit,
                                                             fresh, &p, predicted, 0, nullptr, game.nodesPerSecond});
  lockMutex(gameMutex);
  game.ponderReply = moveCode(replies[0]);
  // Under a node rate the time pondered is counted in nodes, as the think that follows counts it.
  game.ponderTime =
      game.nodesPerSecond != 0 ? int64_t(searchedNodes() * 1000 / game.nodesPerSecond) : int64_t(elapsedSince(t0));
  game.ponderDepth = outcome.depthReached;
  game.ponderScore = moveScore(replies[0]);
  unlockMutex(gameMutex);
  return int(game.ponderReply);
}

bool startSearchThread(Game& game, int* resultWord) {
  threadStart = ThreadStart{&game, resultWord};
  thinkingPhase.store(1);
  if (runOnSearchThread(searchThreadMain, &threadStart)) return true;
  thinkingPhase.store(0);
  return false;
}

bool runOnSearchThread(void* (*fn)(void*), void* arg) { return runOnWorker(searchWorker, fn, arg); }

bool searchIsThinking() { return thinkingPhase.load() != 0; }

void stopPondering() {
  if (engineState.searchRunning.load() && !searchIsThinking()) stopSearch();
}
