#include "protocol/engine_start.h"

#include <csignal>
#include <cstring>

#include "book/book.h"
#include "game/game.h"
#include "game/log.h"
#include "platform/clock.h"
#include "protocol/banner.h"
#include "protocol/bench.h"
#include "protocol/configuration.h"
#include "protocol/input_line.h"
#include "protocol/uci.h"
#include "protocol/xboard_loop.h"
#include "search/driver.h"

namespace {

// The first line names the protocol: "uci" (blanks around it aside) switches to UCI.
bool asksForUci(const char* line) {
  while (*line == ' ' || *line == '\t') ++line;
  if (strncmp(line, "uci", 3) != 0) return false;
  // Only blanks may follow, so "uci \r" matches but "ucinewgame" does not.
  for (line += 3; *line; ++line)
    if (*line != ' ' && *line != '\t' && *line != '\r') return false;
  return true;
}

}  // namespace

int runEngine(Game& game, int argc, char** argv) {
  // "quillon bench": the bench alone, with the built-in settings (no configuration, book, log
  // or tables), so that its node count identifies the build wherever it runs.
  if (argc >= 2 && strcmp(argv[1], "bench") == 0) {
    initClock();
    return runBenchCommand(game, argc, argv);
  }
  bindBookGame(&game);
  setBookProbe(tryBoundBookMove);
  openLog(argc > 0 ? argv[0] : "quillon");
  initClock();
  signal(SIGINT, SIG_IGN);
  signal(SIGTERM, SIG_IGN);
  listGameMoves(game);
  const int batchStatus = applyConfiguration(game, argc, argv);
  if (batchStatus >= 0) {
    closeLog();
    return batchStatus;
  }
  char engineName[ENGINE_NAME_LENGTH + 1];
  printBanner(engineName);
  initConfiguredTablebases();
  char line[INPUT_LINE_SIZE];
  int n;
  // An over-long first line is refused as the xboard loop refuses one; the next line decides.
  while ((n = readInputLine(line, sizeof line)) == INPUT_LINE_TOO_LONG) refuseLongLine(false);
  if (n < 0) {
    closeLog();
    return 0;
  }
  return asksForUci(line) ? runUciLoop(game, engineName) : runXboardLoop(game, engineName, line);
}
