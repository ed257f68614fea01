#include "protocol/uci.h"

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "board/move_text.h"
#include "board/movegen.h"
#include "board/shared_flags.h"
#include "book/book.h"
#include "files/setup.h"
#include "game/game.h"
#include "game/log.h"
#include "game/number_text.h"
#include "game/position_key.h"
#include "game/result_text.h"
#include "game/thinking.h"
#include "game/time_control.h"
#include "platform/clock.h"
#include "platform/thread.h"
#include "protocol/banner.h"
#include "protocol/input_line.h"
#include "protocol/option_table.h"
#include "search/driver.h"
#include "search/pv_text.h"
#include "search/root_moves.h"
#include "search/score.h"

namespace {

constexpr char AUTHOR[] = "the Quillon developers";
constexpr int TOKEN_SIZE = 1024;              // longest word read: a path in setoption
constexpr int64_t MAX_CLOCK_MS = 1000000000;  // eleven days: clocks stay 32-bit
constexpr int MAX_GO_DEPTH = 40;              // the search's iteration cap
constexpr int MOVE_TEXT_SIZE = 8;

// What the command loop and the search thread share beyond the engine's flags.
struct UciSearch {
  // go infinite and go ponder: the answer waits for stop (or ponderhit) even when the
  // search ends sooner. Cleared by the command loop only.
  std::atomic<int> holdAnswer{0};
  // A go ponder search that ponderhit has not yet turned into a timed think.
  std::atomic<int> pondering{0};
  int timed = 0;    // the go gave a clock or a move time (the command loop's own)
  int clocked = 0;  // the go gave the engine's clock (wtime or btime), the command loop's own
  int debug = 0;    // debug on: each go reports its time budget (the command loop's own)
};
UciSearch uciSearch;

// The last position command that set the game, blanks collapsed; "" before the first.
char lastPosition[UCI_LINE_SIZE];

// The game as the log holds it: UCI sends the whole game before each go, the log writes each
// move once, with the engine's score and line beside its own moves, and the result when the
// game ends on the board. Owned by the command loop; the search thread writes `played` and
// `annotation` before its bestmove, read after the search has ended.
struct UciLog {
  int plies = -1;                // moves of the current game in the log, -1 before its header
  const char* result = nullptr;  // the result line of the game's last move, null while it goes on
  Move played = 0;               // the engine's last bestmove
  char annotation[PV_TEXT_SIZE + 32] = "";
};
UciLog uciLog;

// Writes the result of the logged game, when its last move ended it, and closes the game.
void closeLoggedGame() {
  if (uciLog.plies >= 0 && uciLog.result) {
    logText(uciLog.result);
    logText("\n");
  }
  uciLog.plies = -1;
  uciLog.result = nullptr;
}

// ---------------------------------------------------------------------------------------------
// Reading the line.

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

// Copies the next blank-separated word into tok (cut to its size); false at the end.
bool nextToken(const char*& p, char* tok, size_t size) {
  while (isBlank(*p)) ++p;
  if (*p == '\0') return false;
  size_t n = 0;
  for (; *p != '\0' && !isBlank(*p); ++p)
    if (n + 1 < size) tok[n++] = *p;
  tok[n] = '\0';
  return true;
}

// The line with blank runs made single and the ends trimmed.
void collapseBlanks(const char* line, char* out, size_t size) {
  size_t n = 0;
  for (const char* p = line; *p != '\0' && n + 1 < size; ++p) {
    if (isBlank(*p)) {
      if (n > 0 && out[n - 1] != ' ') out[n++] = ' ';
    } else {
      out[n++] = *p;
    }
  }
  while (n > 0 && out[n - 1] == ' ') --n;
  out[n] = '\0';
}

bool sameWord(const char* a, const char* b) { return strcasecmp(a, b) == 0; }

// Drops the blanks that end a text.
void trimEnd(char* text) {
  for (size_t n = strlen(text); n > 0 && isBlank(text[n - 1]);) text[--n] = '\0';
}

// Moves as UCI writes them: promotion letters in lower case.
void lowerCase(char* text) {
  for (char* c = text; *c; ++c)
    if (*c >= 'A' && *c <= 'Z') *c = char(*c - 'A' + 'a');
}

// ---------------------------------------------------------------------------------------------
// Output.

void printLine(const char* text) {
  fputs(text, stdout);
  fflush(stdout);
}

// Copies at most size - 1 characters of text; the rest is cut.
void copyCut(const char* text, char* out, size_t size) {
  const size_t n = strnlen(text, size - 1);
  memcpy(out, text, n);
  out[n] = '\0';
}

void printInfoString(const char* what, const char* detail) {
  char shown[TOKEN_SIZE];
  printableText(detail, shown, sizeof shown);  // never echo control or binary bytes
  char text[2 * TOKEN_SIZE];
  snprintf(text, sizeof text, "info string %s%s%s\n", what, shown[0] ? ": " : "", shown);
  printLine(text);
}

// Coordinate text as UCI writes it: the promotion letter in lower case.
void uciMoveText(Move move, char* buf) {
  coordinateText(move, buf);
  lowerCase(buf);
}

// "cp N" or "mate N": moves to mate, negative when the engine is mated.
void scoreField(int score, char* buf, size_t size) {
  if (!isMateScore(score)) {
    snprintf(buf, size, "cp %d", score / 4);
    return;
  }
  const int plies = SCORE_MATE - (score > 0 ? score : -score);
  snprintf(buf, size, "mate %d", score > 0 ? (plies + 1) / 2 : -(plies / 2));
}

// The search's thinking line in UCI form.
void printUciThinking(const ThinkingReport& r) {
  char pv[PV_TEXT_SIZE];
  snprintf(pv, sizeof pv, "%s", r.pv);
  trimEnd(pv);
  lowerCase(pv);
  char score[32];
  scoreField(r.score, score, sizeof score);
  const uint64_t ms = r.elapsedMs;
  const unsigned long long nps = (unsigned long long)(r.nodes * 1000 / (ms > 0 ? ms : 1));
  // Each line of a multi-line search names its rank.
  char rank[24] = "";
  if (r.lineNumber > 0) snprintf(rank, sizeof rank, " multipv %d", r.lineNumber);
  char line[PV_TEXT_SIZE + 200];
  snprintf(line, sizeof line,
           "info depth %d seldepth %d%s score %s%s nodes %llu nps %llu hashfull %d tbhits %llu time %llu%s%s\n",
           r.depth, r.selDepth > r.depth ? r.selDepth : r.depth, rank, score,
           r.bound == SCORE_IS_LOWER_BOUND ? " lowerbound" : "", (unsigned long long)r.nodes, nps, r.hashfull,
           (unsigned long long)r.tablebaseHits, (unsigned long long)ms, pv[0] ? " pv " : "", pv);
  printLine(line);
}

// The root move being searched, after the first second of a search; no depth field, so that no
// client takes the line for a thinking line without a score.
void printUciRootMove(int, Move move, int number) {
  char text[MOVE_TEXT_SIZE];
  uciMoveText(move, text);
  char line[96];
  snprintf(line, sizeof line, "info currmove %s currmovenumber %d\n", text, number);
  printLine(line);
}

// ---------------------------------------------------------------------------------------------
// The search thread.

Move firstLegalEntry(const Move* list) {
  for (const Move* e = list; *e != 0; ++e)
    if (!isIllegalEntry(*e)) return moveCode(*e);
  return 0;
}

// The reply the search expects after `best`, when it is legal there; 0 otherwise.
Move checkedPonderMove(const Game& game, Move best) {
  if (game.ponderMove == 0) return 0;
  Position p = game.position;
  Move replies[MOVE_LIST_SIZE];
  const uint32_t r = makeSideMove(game.sideToMove, replies, best, &p);
  if ((r & MOVE_ILLEGAL) || r == STATUS_CHECKMATE || r == STATUS_STALEMATE) return 0;
  const Move ponder = moveCode(game.ponderMove);
  return !isIllegalEntry(ponder) && moveIsListed(ponder, replies) ? ponder : 0;
}

// "bestmove M [ponder P]": always a legal move of the game's position, "0000" when there is none.
void printBestMove(const Game& game, int word) {
  Move best = word == -1 ? 0 : moveCode(Move(word));
  // A legal move only: an entry flagged illegal matches itself in the list.
  if (best != 0 && (isIllegalEntry(best) || !moveIsListed(best, game.moveList))) best = 0;
  if (best == 0 && game.resultState == RESULT_ON) best = firstLegalEntry(game.moveList);
  char line[64] = "bestmove 0000\n";
  if (best != 0) {
    char move[MOVE_TEXT_SIZE], reply[MOVE_TEXT_SIZE];
    uciMoveText(best, move);
    const Move ponder = checkedPonderMove(game, best);
    uciMoveText(ponder, reply);
    snprintf(line, sizeof line, "bestmove %s%s%s\n", move, ponder ? " ponder " : "", ponder ? reply : "");
  }
  printLine(line);
}

void* uciSearchMain(void* arg) {
  Game& game = *static_cast<Game*>(arg);
  const ThinkResult result = think(game);
  while (uciSearch.holdAnswer.load()) sleepMs(1);
  // A complete line closes every search that searched a move, so the front end's last word on
  // the search is its final depth, score, counts and variation.
  if (result.word != -1 && result.depth > 0)
    printLastThinking(result.depth, moveScore(Move(result.word)), moveCode(Move(result.word)));
  // The log writes the move with its score and line once the next position plays it.
  uciLog.played = result.word == -1 ? 0 : moveCode(Move(result.word));
  logAnnotationText(uciLog.annotation, sizeof uciLog.annotation, result.word == -1 ? 0 : moveScore(Move(result.word)));
  printBestMove(game, result.word);
  engineState.searchRunning.store(0);
  return nullptr;
}

// Ends any search; its bestmove is out when this returns.
void stopUciSearch() {
  uciSearch.holdAnswer.store(0);
  uciSearch.pondering.store(0);
  stopSearch();
}

// ---------------------------------------------------------------------------------------------
// Commands.

// One option's `option name` line: the current value shown as the default, an empty text as
// "<empty>".
void printUciOption(const EngineOption& o) {
  char line[2 * TOKEN_SIZE];
  const int n = snprintf(line, sizeof line, "option name %s type ", o.uciName);
  char* rest = line + n;
  const size_t size = sizeof line - size_t(n);
  switch (o.type) {
    case OPTION_SPIN: snprintf(rest, size, "spin default %d min %d max %d\n", o.number(), o.min, o.max); break;
    case OPTION_CHECK: snprintf(rest, size, "check default %s\n", o.number() ? "true" : "false"); break;
    case OPTION_BUTTON: snprintf(rest, size, "button\n"); break;
    case OPTION_STRING:
    case OPTION_FILE:
    case OPTION_PATH: snprintf(rest, size, "string default %s\n", o.text()[0] ? o.text() : "<empty>"); break;
    case OPTION_COMBO: {
      size_t used = size_t(snprintf(rest, size, "combo default %s", o.text()));
      for (int i = 0; i < MAX_OPTION_CHOICES && o.choices[i] && used < size; ++i)
        used += size_t(snprintf(rest + used, size - used, " var %s", o.choices[i]));
      if (used < size) snprintf(rest + used, size - used, "\n");
      break;
    }
  }
  fputs(line, stdout);
}

void doUci(const char* engineName) {
  char name[ENGINE_NAME_LENGTH + 1];
  snprintf(name, sizeof name, "%s", engineName);
  trimEnd(name);
  printf("id name %s\nid author %s\n", name, AUTHOR);
  for (const EngineOption& o : engineOptions())
    if (o.uciName) printUciOption(o);
  printf("uciok\n");
  fflush(stdout);
}

// A check option's value: true or false in any case; anything else is no value for it.
bool readCheck(const char* text, bool* on) {
  *on = sameWord(text, "true");
  return *on || sameWord(text, "false");
}

// A spin option's value brought into its range [lo, hi]; a value outside it is said, never
// taken in silence.
int spinValue(const char* name, int64_t number, int lo, int hi) {
  const int value = clampToInt(number, lo, hi);
  if (value != number) {
    char shown[TOKEN_SIZE];
    printf("info string %s clamped to %d\n", printableText(name, shown, sizeof shown), value);
    fflush(stdout);
  }
  return value;
}

// The value text as the option's type reads it: a spin a number (clamped into its range, said),
// a check true or false, a button nothing; false for a value that is none of the option's.
bool readUciValue(const EngineOption& o, const char* name, const char* text, OptionValue* value) {
  int64_t number = 0;
  bool on = false;
  switch (o.type) {
    case OPTION_SPIN:
      if (readLargeInt(text, &number) <= 0) return false;
      value->number = spinValue(name, number, o.min, o.max);
      return true;
    case OPTION_CHECK:
      if (!readCheck(text, &on)) return false;
      value->number = on ? 1 : 0;
      return true;
    default: value->text = text; return true;
  }
}

// A value the option's setter refused: with its reason when it gave one; a text is refused
// only for its length.
void tellRefusal(const EngineOption& o, const char* name, const char* text, const char* reason) {
  if (reason && o.uciRefusal) {
    char detail[2 * TOKEN_SIZE];
    snprintf(detail, sizeof detail, "%s: %s", reason, text);
    printInfoString(o.uciRefusal, detail);
  } else if (reason) {
    printInfoString(o.uciName, reason);
  } else if (o.type == OPTION_STRING || o.type == OPTION_FILE || o.type == OPTION_PATH) {
    printInfoString("option value too long", name);
  } else {
    printInfoString("unknown option or value", name);
  }
}

// setoption name <name> [value <value>]: the name may hold blanks, the value keeps its case.
void doSetOption(const char* args) {
  const char* p = args;
  char tok[TOKEN_SIZE];
  if (!nextToken(p, tok, sizeof tok) || !sameWord(tok, "name")) {
    printInfoString("setoption without a name", "");
    return;
  }
  char name[TOKEN_SIZE] = "";
  const char* value = "";
  // The keyword is matched exactly: a name may hold the word in capitals ("Draw Value").
  while (nextToken(p, tok, sizeof tok)) {
    if (strcmp(tok, "value") == 0) {
      while (isBlank(*p)) ++p;
      value = p;
      break;
    }
    if (name[0]) strncat(name, " ", sizeof name - strlen(name) - 1);
    strncat(name, tok, sizeof name - strlen(name) - 1);
  }
  // The value as sent, blanks at its ends aside: a path may hold blanks of its own. A value
  // too long is refused whole, never used cut.
  char text[TOKEN_SIZE];
  if (strlen(value) >= sizeof text) {
    printInfoString("option value too long", name);
    return;
  }
  copyCut(value, text, sizeof text);
  trimEnd(text);
  stopUciSearch();
  const EngineOption* o = findUciOption(name);
  OptionValue v;
  if (!o || !readUciValue(*o, name, text, &v)) {
    printInfoString("unknown option or value", name);
    return;
  }
  const char* reason = nullptr;
  if (!o->set(v, &reason)) tellRefusal(*o, name, text, reason);
}

// Replays "startpos|fen F [moves ...]" on the game; false, with the game half set, on a fault.
// The moves from `logFrom` on (counted in plies) are written to the log; -1 logs none.
bool replayPosition(Game& game, const char* args, char* fault, size_t faultSize, int logFrom = -1) {
  const char* p = args;
  char tok[TOKEN_SIZE];
  if (!nextToken(p, tok, sizeof tok)) {
    snprintf(fault, faultSize, "startpos or fen expected");
    return false;
  }
  if (sameWord(tok, "startpos")) {
    resetToStartPosition(game);
    listGameMoves(game);
    if (nextToken(p, tok, sizeof tok) && !sameWord(tok, "moves")) {
      snprintf(fault, faultSize, "moves expected after startpos: %s", tok);
      return false;
    }
  } else if (sameWord(tok, "fen")) {
    char fen[SETUP_TEXT_SIZE * 2] = "";
    while (nextToken(p, tok, sizeof tok) && !sameWord(tok, "moves")) {
      if (strlen(fen) + strlen(tok) + 2 > sizeof fen) {
        snprintf(fault, faultSize, "FEN too long");
        return false;
      }
      if (fen[0]) strcat(fen, " ");
      strcat(fen, tok);
    }
    if (setupFromBoardFen(game, fen) != 0 || game.resultState == RESULT_ILLEGAL_SETUP) {
      snprintf(fault, faultSize, "bad FEN: %s", fen);
      return false;
    }
  } else {
    snprintf(fault, faultSize, "startpos or fen expected: %s", tok);
    return false;
  }
  for (int ply = 0; nextToken(p, tok, sizeof tok); ++ply) {
    const Move move = parseCoordinateMove(tok, game.sideToMove);
    const Move legal = move == 0 ? 0 : legalGameMove(game, move);
    if (logFrom >= 0 && ply >= logFrom && legal != 0) {
      const bool own = moveCode(legal) == moveCode(uciLog.played);
      logMove(game, legal, own ? uciLog.annotation : nullptr);
      uciLog.plies = ply + 1;
    }
    const int r = move == 0 ? GAME_NO_MATCH : makeGameMove(game, move);
    if (r < 0 || r == GAME_PROMOTE) {
      snprintf(fault, faultSize, "illegal move: %s", tok);
      return false;
    }
    if (logFrom >= 0 && ply >= logFrom) uciLog.result = gameEndText(game, r);
  }
  return true;
}

// The moves of a position command ("... moves m1 m2 ...").
int positionMoves(const char* normal) {
  const char* moves = strstr(normal, " moves");
  int n = 0;
  for (const char* p = moves ? moves + strlen(" moves") : ""; *p; ++p)
    if (*p == ' ' && p[1] != '\0') ++n;
  return n;
}

// position: the game as the front end sends it. A line that continues the last one is the
// same game, which keeps its phase and its book misses; a fault leaves the last position.
void doPosition(Game& game, const char* line) {
  stopUciSearch();
  static char normal[UCI_LINE_SIZE];
  collapseBlanks(line, normal, sizeof normal);
  const size_t lastLength = strlen(lastPosition);
  const bool continues = lastLength > 0 && strncmp(normal, lastPosition, lastLength) == 0 &&
                         (normal[lastLength] == '\0' || normal[lastLength] == ' ');
  const int phase = game.position.phase, misses = bookMissesLeft;
  char fault[TOKEN_SIZE + 64];
  // The log: a game that goes on writes its new moves; any other position starts a new game.
  if (!continues) closeLoggedGame();
  const int logFrom = continues && uciLog.plies >= 0 ? uciLog.plies : 0;
  const bool accepted = replayPosition(game, normal + strlen("position"), fault, sizeof fault, -1);
  if (accepted) {
    if (uciLog.plies < 0) {
      logNewGame();
      uciLog.plies = 0;
    }
    if (positionMoves(normal) > logFrom) {
      // Replayed once more to write the new moves from the positions they were made in.
      replayPosition(game, normal + strlen("position"), fault, sizeof fault, logFrom);
    }
  }
  if (!accepted) {
    printInfoString("position refused", fault);
    // The last position replays as it did before; without one the game starts afresh.
    if (lastLength == 0 || !replayPosition(game, lastPosition + strlen("position"), fault, sizeof fault)) {
      resetToStartPosition(game);
      listGameMoves(game);
      lastPosition[0] = '\0';
    }
  }
  // The same game as before (refused, or continued) keeps its phase and its misses.
  if (!accepted || continues) {
    game.position.phase = phase;
    bookMissesLeft = misses;
  } else {
    bookMissesLeft = BOOK_MISS_LIMIT;
  }
  if (accepted) snprintf(lastPosition, sizeof lastPosition, "%s", normal);
}

// A clock go did not send; any clock it sends, even 0 or less, is one.
constexpr int64_t CLOCK_NOT_SENT = INT64_MIN;

struct GoLimits {
  int64_t time[2] = {CLOCK_NOT_SENT, CLOCK_NOT_SENT}, increment[2] = {0, 0};
  int64_t movesToGo = 0, depth = 0, nodes = 0, moveTime = 0, mate = 0;
  bool infinite = false, ponder = false;
  const char* searchMoves = nullptr;  // the moves after searchmoves, in the line
};

// A go field's number: the next word when it reads whole as one (and is then stepped past);
// otherwise the field is ignored, said in an info string, and the word keeps its own meaning.
bool readGoNumber(const char*& p, const char* field, int64_t* value) {
  const char* q = p;
  char number[TOKEN_SIZE];
  int64_t n = 0;
  if (nextToken(q, number, sizeof number)) {
    const int used = readLargeInt(number, &n);
    if (used > 0 && number[used] == '\0') {
      *value = n;
      p = q;
      return true;
    }
  }
  printInfoString("go field without its number, ignored", field);
  return false;
}

GoLimits parseGo(const char* args) {
  GoLimits g;
  const char* p = args;
  char tok[TOKEN_SIZE];
  struct Field {
    const char* word;
    int64_t* value;
  };
  const Field fields[] = {{"wtime", &g.time[WHITE]},     {"btime", &g.time[BLACK]},   {"winc", &g.increment[WHITE]},
                          {"binc", &g.increment[BLACK]}, {"movestogo", &g.movesToGo}, {"depth", &g.depth},
                          {"nodes", &g.nodes},           {"movetime", &g.moveTime},   {"mate", &g.mate}};
  while (nextToken(p, tok, sizeof tok)) {
    if (sameWord(tok, "infinite")) g.infinite = true;
    else if (sameWord(tok, "ponder")) g.ponder = true;
    else if (sameWord(tok, "searchmoves")) g.searchMoves = p;
    for (const Field& f : fields)
      if (sameWord(tok, f.word)) readGoNumber(p, f.word, f.value);
  }
  return g;
}

// The go's clocks and limits as the time control's settings, so that the budget follows the
// same rules as under the xboard protocol: the clock stands for the control's base, which UCI
// does not send, and movestogo makes it a conventional control. A clock at 0 or below (a front
// end past its own margin) holds a millisecond: the engine moves at once.
void applyGoLimits(const GoLimits& g, int side) {
  const bool hasClock = g.time[side] != CLOCK_NOT_SENT;
  const int64_t clock = hasClock ? (g.time[side] > 0 ? g.time[side] : 1) : 0;
  const int moveTime = clampToInt(g.moveTime, 0, MAX_CLOCK_MS);
  const int toGo = clampToInt(g.movesToGo, 0, 1000);
  timeControl.msPerMove.store(moveTime);
  timeControl.ownClockMs.store(clampToInt(hasClock ? clock : moveTime, 0, MAX_CLOCK_MS));
  timeControl.incrementMs.store(clampToInt(g.increment[side], 0, MAX_INCREMENT_MS));
  timeControl.movesToGo.store(toGo);
  timeControl.movesPerControl.store(toGo);
  timeControl.baseMs.store(clock / 1000 * 1000 < MAX_BASE_MS ? clock / 1000 * 1000 : MAX_BASE_MS);
  timeControl.depthLimit.store(clampToInt(g.depth, 0, MAX_GO_DEPTH));
  timeControl.nodeLimit.store(uint64_t(g.nodes > 0 ? g.nodes : 0));
  uciSearch.timed = hasClock || moveTime > 0;
  uciSearch.clocked = hasClock;
}

void doGo(Game& game, const char* args) {
  stopUciSearch();
  const GoLimits g = parseGo(args);
  applyGoLimits(g, game.sideToMove);
  // The root moves of this go alone; none named legal leaves every move in.
  if (g.searchMoves) chooseOnlyRootMoves(game, g.searchMoves);
  else chooseRootMove(game, INCLUDE_ALL, "");
  // go infinite is analysis: no book, no time limit.
  engineState.analyzeMode.store(g.infinite ? 1 : 0);
  allocateTime(game);
  // go mate searches without the book, within whatever limits came with it, and answers once
  // an iteration proves a mate; UCI_AnalyseMode searches so too, at full strength.
  if (g.mate > 0 || uciAnalyseMode) engineState.analyzeMode.store(1);
  // The book answers a game's move on the clock only: never an analysis (depth, nodes, movetime,
  // mate, infinite) nor the predicted position of go ponder.
  const bool gameMove = uciSearch.clocked && g.depth == 0 && g.nodes == 0 && g.moveTime == 0 && g.mate == 0;
  game.bookOff = gameMove && !g.ponder && !g.infinite && !uciAnalyseMode ? 0 : 1;
  if (g.infinite || g.ponder || !uciSearch.timed) game.targetTime = game.maxTime = NO_TIME_LIMIT;
  // The game is sent whole before each go: no ponder search of ours to continue.
  game.ponderMove = game.ponderReply = 0;
  if (uciSearch.debug) {
    char budget[80];
    snprintf(budget, sizeof budget, "target %lld max %lld ms", (long long)game.targetTime, (long long)game.maxTime);
    printInfoString("time", budget);
  }
  uciSearch.holdAnswer.store(g.infinite || g.ponder ? 1 : 0);
  uciSearch.pondering.store(g.ponder ? 1 : 0);
  engineState.stopRequest.store(0);
  engineState.searchRunning.store(1);
  if (!runOnSearchThread(uciSearchMain, &game)) {
    engineState.searchRunning.store(0);
    uciSearch.holdAnswer.store(0);
    printBestMove(game, -1);
  }
}

// ponderhit: the predicted move was played; the ponder search becomes a think on the clock
// the go ponder sent, counted from now.
void doPonderHit(Game& game) {
  if (!uciSearch.pondering.exchange(0)) return;
  if (uciSearch.timed) {
    const TimeBudget budget = timeBudget(game.plyIndex);
    requestTimeLimits(budget.targetMs, budget.maxMs);
  }
  uciSearch.holdAnswer.store(0);
}

// d: the game's position as a complete FEN, for a user's check (clients read it back).
// A search may run: the game is read under its mutex.
void printPositionKey(const Game& game) {
  char fen[GAME_FEN_SIZE];
  {
    MutexLock lock(gameMutex);
    makeGameFen(game, fen, sizeof fen);
  }
  printInfoString("position", fen);
}

bool dispatchUciLine(Game& game, const char* line, const char* engineName) {
  const char* p = line;
  char word[TOKEN_SIZE];
  if (!nextToken(p, word, sizeof word)) return true;
  if (sameWord(word, "isready")) printLine("readyok\n");
  else if (sameWord(word, "uci")) doUci(engineName);
  else if (sameWord(word, "position")) doPosition(game, line);
  else if (sameWord(word, "go")) doGo(game, p);
  else if (sameWord(word, "stop")) stopUciSearch();
  else if (sameWord(word, "ponderhit")) doPonderHit(game);
  else if (sameWord(word, "setoption")) doSetOption(p);
  else if (sameWord(word, "d")) printPositionKey(game);
  else if (sameWord(word, "ucinewgame")) {
    stopUciSearch();
    closeLoggedGame();
    newGame(game);
    listGameMoves(game);
    lastPosition[0] = '\0';
  } else if (sameWord(word, "quit")) {
    stopUciSearch();
    closeLoggedGame();
    return false;
  } else if (sameWord(word, "debug")) {
    char mode[TOKEN_SIZE] = "";
    nextToken(p, mode, sizeof mode);
    uciSearch.debug = sameWord(mode, "on") ? 1 : 0;
  } else if (!sameWord(word, "register")) {
    printInfoString("unknown command", word);
  }
  return true;
}

// A faulty book is told to the front end as well as to the log.
void tellBookNotice(const char* text) {
  logText(text);
  logText("\n");
  printInfoString(text, "");
}

}  // namespace

int runUciLoop(Game& game, const char* engineName) {
  setBookNotice(tellBookNotice);
  timeControl.marginMs.store(DEFAULT_MOVE_OVERHEAD_MS);
  // The search's lines in UCI form, and always: UCI has no switch for them.
  setThinkingPrinter(printUciThinking);
  setRootMovePrinter(printUciRootMove);
  engineState.postThinking.store(1);
  doUci(engineName);
  static char line[UCI_LINE_SIZE];
  while (true) {
    const int n = readInputLine(line, sizeof line);
    // A line too long for the buffer is refused whole: acting on a cut game would play the
    // wrong position.
    if (n == INPUT_LINE_TOO_LONG) {
      refuseLongLine(true);
      continue;
    }
    if (n < 0) break;
    if (!dispatchUciLine(game, line, engineName)) break;
  }
  stopUciSearch();
  closeLoggedGame();
  closeLog();
  return 0;
}
