#include "protocol/xboard_loop.h"

#include <cstdlib>
#include <cstring>

#include "board/castling.h"
#include "board/position.h"
#include "board/shared_flags.h"
#include "book/learning.h"
#include "files/position_file.h"
#include "files/setup.h"
#include "game/game.h"
#include "game/log.h"
#include "game/notation.h"
#include "game/number_text.h"
#include "game/result_text.h"
#include "game/thinking.h"
#include "game/time_control.h"
#include "protocol/configuration.h"
#include "protocol/edit_mode.h"
#include "protocol/status.h"
#include "protocol/xboard_options.h"
#include "search/driver.h"
#include "search/helper_threads.h"
#include "search/ttable.h"

namespace {

void doGo(Game& game, LoopState& loop) {
  // A search that has played its move and ponders gives way to a real think (the front
  // end switched sides); a thinking or analysing search goes on undisturbed.
  if (engineState.searchRunning.load() && searchIsThinking()) return;
  if (game.resultState != RESULT_ON) {
    // A root without a legal move gets the result line a move ending the game would have got,
    // so that a front end waiting for a move learns why none comes.
    stopSearch();
    printRootResult(game);
    return;
  }
  stopSearch();
  loop.engineSide = game.sideToMove;
  loop.forceMode = 0;
  engineState.stopRequest.store(0);
  allocateTime(game);
  engineState.searchRunning.store(1);
  if (!startSearchThread(game, &loop.searchResult)) engineState.searchRunning.store(0);
}

// After a refused set-up there is nothing to search: GO and ANALYZE say so instead of
// keeping the front end waiting. No search runs in that state, so the game is not being
// written while it is read here.
bool refusedForIllegalSetup(const Game& game, const char* command) {
  if (engineState.searchRunning.load() || game.resultState != RESULT_ILLEGAL_SETUP) return false;
  char shown[INPUT_LINE_SIZE];
  printf("Error (illegal position): %s\n", printableText(command, shown, sizeof shown));
  fflush(stdout);
  return true;
}

void tellIfIllegalSetup(const Game& game) {
  if (game.resultState != RESULT_ILLEGAL_SETUP) return;
  printf("tellusererror Illegal position\n");
  fflush(stdout);
}

// Normal chess and Chess960 (fischerandom, played until NEW) are played: any other variant is
// refused, and the game stays what it was.
void doVariant(const char* args, const char* received) {
  const char* name = args;
  while (*name == ' ' || *name == '\t') ++name;
  size_t n = strlen(name);
  while (n > 0 && (name[n - 1] == ' ' || name[n - 1] == '\t')) --n;
  if (n == strlen("NORMAL") && strncmp(name, "NORMAL", n) == 0) {
    castlingNotation.store(CASTLING_STANDARD);
    return;
  }
  if (n == strlen("FISCHERANDOM") && strncmp(name, "FISCHERANDOM", n) == 0) {
    // The set-up that follows is read as Chess960; castling is sent as O-O and O-O-O.
    castlingNotation.store(CASTLING_O_O);
    return;
  }
  char shown[INPUT_LINE_SIZE];
  printf("Error (unsupported variant): %s\n", printableText(received, shown, sizeof shown));
  fflush(stdout);
}

void doLevel(const char* args) {
  const bool read = parseLevel(args);
  restartNodeClock();
  if (read) return;
  printf("Error (command not legal)\n");
  fflush(stdout);
}

// NPS N: the clock counts nodes searched over N; a rate that is not positive is refused.
void doNodeRate(const char* args, const char* received) {
  if (parseNodeRate(args)) return;
  char shown[INPUT_LINE_SIZE];
  printf("Error (bad node rate): %s\n", printableText(received, shown, sizeof shown));
  fflush(stdout);
}

// MEMORY beyond this (a terabyte) is read as this; the table caps at MAX_HASH_MEGABYTES.
constexpr int MAX_MEMORY_MEGABYTES = 1 << 20;

// A bounded count after a command word (SD, ST, MEMORY); 0 when there is none.
int commandCount(const char* args, int lo, int hi) {
  int n = 0;
  if (readBoundedInt(args, &n) == 0) return 0;
  return clampToInt(n, lo, hi);
}

// MEMORY N: a table that fits in N megabytes; one that cannot be allocated is refused with an
// error line, the table staying at its old size.
void doMemory(const char* args, const char* received) {
  stopSearch();
  if (resizeTablesForMegabytes(commandCount(args, 0, MAX_MEMORY_MEGABYTES)) >= 0) return;
  char shown[INPUT_LINE_SIZE];
  printf("Error (cannot allocate memory): %s\n", printableText(received, shown, sizeof shown));
  fflush(stdout);
}

// EGTPATH KIND PATH: a new tablebase directory for the tables this engine reads, taken
// at once as TABLEBASE would take it; other kinds are passed over in silence.
constexpr char TABLE_KIND[] = "GAVIOTA";

void doEgtPath(const char* args, const char* rawArgs) {
  const char* kind = args;
  while (*kind == ' ' || *kind == '\t') ++kind;
  const size_t n = strlen(TABLE_KIND);
  if (strncmp(kind, TABLE_KIND, n) != 0 || (kind[n] != ' ' && kind[n] != '\t')) return;
  stopSearch();
  takeTablebaseDirectory(rawArgs + (kind - args) + n);  // the path keeps its case
  initConfiguredTablebases();
}

// EXCLUDE and INCLUDE a move or ALL: the choice of the moves to search at the game's position.
// An analysis starts again on the new choice; a game's think takes it with its next search.
void doRootChoice(Game& game, LoopState& loop, const char* args, bool include) {
  const char* what = args;
  while (*what == ' ' || *what == '\t') ++what;
  const bool all = strncmp(what, "ALL", 3) == 0 && (what[3] == '\0' || what[3] == ' ');
  const bool analysing = engineState.analyzeMode.load() != 0;
  if (analysing) stopSearch();
  const RootChoiceStep step = all ? (include ? INCLUDE_ALL : EXCLUDE_ALL) : include ? INCLUDE_MOVE : EXCLUDE_MOVE;
  chooseRootMove(game, step, what);
  if (analysing) doGo(game, loop);
}

void doName(const char* args) {
  static const char* const drawish[] = {"CRAFTY", "ANMON", "YACE", "RUFFIAN"};
  for (const char* name : drawish)
    if (strstr(args, name)) engineState.drawScore.store(100);
}

void doResult(Game& game, LoopState& loop, const char* line) {
  abandonSearch();
  const char* blank = strchr(line, ' ');
  if (!blank) return;
  const char* text = blank + 1;
  int code;
  if (strncmp(text, "1/2-1/2", 7) == 0) code = 1;
  else if (strncmp(text, "1-0", 3) == 0) code = loop.engineSide == 0 ? 2 : 0;
  else code = loop.engineSide == 1 ? 2 : 0;
  learnFromResult(game, code, loop.engineSide);
  logText(text);
  logText("\n");
}

void doMove(Game& game, LoopState& loop, const char* line) {
  // Parse without reading the game while a search may still be running.
  if (parseCoordinateMove(line, WHITE) == 0) {
    char shown[INPUT_LINE_SIZE];
    printf("Error (unknown command): %s\n", printableText(line, shown, sizeof shown));
    fflush(stdout);
    return;
  }
  stopSearch();
  const Move move = parseCoordinateMove(line, game.sideToMove);
  logMove(game, move, nullptr);
  const int r = makeGameMove(game, move);
  if (r != 0) printResult(game, r, line);
  // After a result line (mate, stalemate or a draw claimed) the front end has ended the game.
  if (r == 0 && !loop.forceMode) doGo(game, loop);
}

void takeBack(Game& game, LoopState& loop, bool twice) {
  abandonSearch();
  if (goToPly(game, PLY_BACK_ONE) != 0) {
    printf(twice ? "Error (command not legal now): remove\n" : "Error (command not legal now): undo\n");
    fflush(stdout);
    return;
  }
  if (twice) {
    if (goToPly(game, PLY_BACK_ONE) != 0) {
      printf("Error (command not legal now): remove\n");
      fflush(stdout);
    }
    return;
  }
  if (engineState.analyzeMode.load()) doGo(game, loop);
}

enum Match { EXACT, PREFIX };

struct Command {
  const char* word;
  Match match;
  int id;
};

// clang-format off
enum CommandId {
  CMD_GO, CMD_FORCE, CMD_STOP, CMD_UNDO, CMD_REMOVE, CMD_LEVEL, CMD_TIME, CMD_OTIM, CMD_EXIT, CMD_WHITE,
  CMD_BLACK, CMD_STATUS, CMD_POST, CMD_NOPOST, CMD_HARD, CMD_EASY, CMD_QUIT, CMD_NEW, CMD_ANALYZE, CMD_EDIT,
  CMD_POSITION, CMD_PRINT, CMD_PARTIE, CMD_XBOARD, CMD_RESET, CMD_PROTOVER, CMD_NAME, CMD_ACCEPTED,
  CMD_RESULT, CMD_PING, CMD_SETBOARD, CMD_MEMORY, CMD_SD, CMD_ST, CMD_EGTPATH, CMD_OPTION, CMD_VARIANT,
  CMD_QUIET, CMD_EXCLUDE, CMD_INCLUDE, CMD_CORES, CMD_NPS
};
// clang-format on

// Dispatch order matters: the first word that matches wins.
// clang-format off
constexpr Command commands[] = {
    {"GO", PREFIX, CMD_GO},           {"FORCE", EXACT, CMD_FORCE},       {"?", EXACT, CMD_STOP},
    {"UNDO", EXACT, CMD_UNDO},        {"REMOVE", EXACT, CMD_REMOVE},     {"LEVEL", PREFIX, CMD_LEVEL},
    {"TIME", PREFIX, CMD_TIME},       {"OTIM", PREFIX, CMD_OTIM},        {"EXIT", EXACT, CMD_EXIT},
    {"WHITE", EXACT, CMD_WHITE},      {"BLACK", EXACT, CMD_BLACK},       {".", EXACT, CMD_STATUS},
    {"POST", EXACT, CMD_POST},        {"NOPOST", EXACT, CMD_NOPOST},     {"HARD", EXACT, CMD_HARD},
    {"EASY", EXACT, CMD_EASY},        {"QUIT", EXACT, CMD_QUIT},         {"NEW", EXACT, CMD_NEW},
    {"ANALYZE", EXACT, CMD_ANALYZE},  {"EDIT", EXACT, CMD_EDIT},         {"POSITION ", PREFIX, CMD_POSITION},
    {"PRINT", EXACT, CMD_PRINT},      {"PARTIE ", PREFIX, CMD_PARTIE},   {"XBOARD", PREFIX, CMD_XBOARD},
    {"RESET", PREFIX, CMD_RESET},     {"PROTOVER 2", PREFIX, CMD_PROTOVER}, {"NAME", PREFIX, CMD_NAME},
    {"ACCEPTED", PREFIX, CMD_ACCEPTED}, {"RESULT", PREFIX, CMD_RESULT},  {"PING", PREFIX, CMD_PING},
    // Protocol version 2 commands beyond the engine's own set.
    {"SETBOARD ", PREFIX, CMD_SETBOARD}, {"MEMORY ", PREFIX, CMD_MEMORY},   {"SD ", PREFIX, CMD_SD},
    {"ST ", PREFIX, CMD_ST},             {"EGTPATH", PREFIX, CMD_EGTPATH},  {"OPTION", PREFIX, CMD_OPTION},
    {"VARIANT", PREFIX, CMD_VARIANT},    {"EXCLUDE ", PREFIX, CMD_EXCLUDE},  {"INCLUDE ", PREFIX, CMD_INCLUDE},
    // Sent by front ends as a matter of course; the engine has nothing to say to them.
    {"RANDOM", EXACT, CMD_QUIET},       {"COMPUTER", EXACT, CMD_QUIET},    {"HINT", EXACT, CMD_QUIET},
    {"BK", EXACT, CMD_QUIET},           {"DRAW", EXACT, CMD_QUIET},        {"REJECTED", PREFIX, CMD_QUIET},
    {"RATING", PREFIX, CMD_QUIET},      {"ICS", PREFIX, CMD_QUIET},
    {"PAUSE", EXACT, CMD_QUIET},        {"RESUME", EXACT, CMD_QUIET},      {"NPS", PREFIX, CMD_NPS},
    {"CORES ", PREFIX, CMD_CORES},
};
// clang-format on

// The depth of SD: the search's iteration cap.
constexpr int MAX_SEARCH_DEPTH = 40;

// ST in seconds, decimals allowed ("st 0.5"); saturated by the reader, far beyond a day, so
// that a node-counted clock (NPS 1, ST 20000000) still reads its whole budget.
void doSecondsPerMove(const char* args) {
  int64_t ms = 0;
  readBoundedMs(args, &ms);
  timeControl.msPerMove.store(ms > 0 ? ms : 0);
}

// The first entry of the table that matches the upper-cased line, or null.
const Command* findCommand(const char* line) {
  for (const Command& c : commands) {
    const size_t n = strlen(c.word);
    if (c.match == EXACT ? strcmp(line, c.word) == 0 : strncmp(line, c.word, n) == 0) return &c;
  }
  return nullptr;
}

}  // namespace

bool dispatchLine(Game& game, LoopState& loop, const char* received) {
  char line[INPUT_LINE_SIZE];
  snprintf(line, sizeof line, "%s", received);
  upperCaseLine(line);
  // What follows the command's word, upper-cased and as received (file names and FENs keep
  // their case). A matched word is a prefix of both.
  const Command* command = findCommand(line);
  const size_t wordLength = command ? strlen(command->word) : 0;
  const char* args = line + wordLength;
  const char* rawArgs = received + wordLength;
  switch (command ? command->id : -1) {
    case CMD_GO:
      if (!refusedForIllegalSetup(game, received)) doGo(game, loop);
      break;
    case CMD_FORCE:
      abandonSearch();
      loop.forceMode = 1;
      break;
    case CMD_STOP: stopSearch(); break;
    case CMD_UNDO: takeBack(game, loop, false); break;
    case CMD_REMOVE: takeBack(game, loop, true); break;
    case CMD_LEVEL: doLevel(args); break;
    case CMD_TIME: parseClock(timeControl.ownClockMs, args); break;
    case CMD_OTIM: parseClock(timeControl.opponentClockMs, args); break;
    case CMD_EXIT:
      stopSearch();
      engineState.analyzeMode.store(0);
      break;
    case CMD_WHITE: loop.engineSide = 1; break;
    case CMD_BLACK: loop.engineSide = 0; break;
    case CMD_STATUS: printStatusLine(game); break;
    case CMD_POST: engineState.postThinking.store(1); break;
    case CMD_NOPOST: engineState.postThinking.store(0); break;
    case CMD_HARD: engineState.ponderEnabled.store(1); break;
    case CMD_EASY:
      engineState.ponderEnabled.store(0);
      stopPondering();
      break;
    case CMD_QUIT:
      abandonSearch();
      closeLog();
      return false;
    case CMD_NEW:
      abandonSearch();
      loop.engineSide = 0;
      loop.forceMode = 0;
      castlingNotation.store(CASTLING_STANDARD);  // a new game is normal chess until VARIANT
      newGame(game);
      clearNodeRate();                  // a new game is timed by the wall clock until NPS comes again
      timeControl.depthLimit.store(0);  // and searches without SD's depth limit
      listGameMoves(game);
      logNewGame();
      if (engineState.analyzeMode.load()) doGo(game, loop);
      break;
    case CMD_ANALYZE:
      stopSearch();
      engineState.analyzeMode.store(1);
      if (!refusedForIllegalSetup(game, received)) doGo(game, loop);
      break;
    case CMD_EDIT:
      abandonSearch();
      runEditMode(game);
      tellIfIllegalSetup(game);
      break;
    case CMD_POSITION: {
      abandonSearch();
      const int r = loadPositionFile(game, rawArgs);
      if (r == POSITION_FILE_UNREADABLE) printf("Quel Fichier?!\n");
      else if (r == POSITION_FILE_BAD_MAN) printf("Erreur\n");
      fflush(stdout);
      break;
    }
    case CMD_PRINT: printGameBoard(game); break;  // copies the board under the game mutex
    case CMD_PARTIE:
      abandonSearch();
      loadGameFile(game, rawArgs);
      break;
    case CMD_XBOARD:
    case CMD_RESET:
    case CMD_ACCEPTED: break;
    case CMD_PROTOVER:
      printf(
          "feature myname=\"%sa\"  name=1 ping=1 analyze=1 setboard=1 variants=\"normal,fischerandom\" sigint=0 "
          "memory=1 smp=1 egt=\"gaviota\" exclude=1 nps=1\n",
          loop.engineName);
      announceXboardOptions();
      printf("feature done=1\n");
      fflush(stdout);
      break;
    case CMD_NAME: doName(args); break;
    case CMD_RESULT: doResult(game, loop, line); break;
    case CMD_PING:
      snprintf(loop.pendingReply, sizeof loop.pendingReply, "pong%s\n", args);
      fputs(loop.pendingReply, stdout);
      loop.pendingReply[0] = '\0';
      fflush(stdout);
      break;
    case CMD_SETBOARD:
      // The FEN keeps its case: it tells White men from Black ones.
      abandonSearch();
      setupFromBoardFen(game, rawArgs);
      tellIfIllegalSetup(game);
      if (engineState.analyzeMode.load()) doGo(game, loop);
      break;
    case CMD_MEMORY: doMemory(args, received); break;
    case CMD_SD: timeControl.depthLimit.store(commandCount(args, 0, MAX_SEARCH_DEPTH)); break;
    case CMD_ST: doSecondsPerMove(args); break;
    case CMD_EGTPATH: doEgtPath(args, rawArgs); break;
    case CMD_OPTION: doXboardOption(rawArgs); break;
    case CMD_VARIANT: doVariant(args, received); break;
    case CMD_QUIET: break;
    case CMD_NPS: doNodeRate(args, received); break;
    case CMD_CORES: setSearchThreads(commandCount(args, 1, MAX_SEARCH_THREADS)); break;
    case CMD_EXCLUDE:
    case CMD_INCLUDE: doRootChoice(game, loop, args, command->id == CMD_INCLUDE); break;
    default: doMove(game, loop, line); break;
  }
  return true;
}

int runXboardLoop(Game& game, const char* engineName, const char* firstLine) {
  LoopState loop;
  snprintf(loop.engineName, sizeof loop.engineName, "%s", engineName);
  if (!dispatchLine(game, loop, firstLine)) return 0;
  char line[INPUT_LINE_SIZE];
  for (int n; (n = readInputLine(line, sizeof line)) != -1;) {
    if (n == INPUT_LINE_TOO_LONG) refuseLongLine(false);
    else if (!dispatchLine(game, loop, line)) return 0;
  }
  abandonSearch();
  closeLog();
  return 0;
}
