#include "game/log.h"

#include <atomic>
#include <cstring>
#include <ctime>

#include "game/game.h"
#include "game/notation.h"
#include "platform/data_files.h"
#include "platform/regular_file.h"

namespace {
FILE* logStream = nullptr;  // owned by the command loop; the search thread writes its move line while the loop waits
// The front end may pause the log while a search writes to it: the stream stays open.
std::atomic<int> logOn{1};
}  // namespace

void openLog(const char* programPath) {
  const char* slash = strrchr(programPath, '/');
  const char* base = slash ? slash + 1 : programPath;
  if (*base == '\0') base = "quillon";
  // The working directory when it may be written to, else the user's state folder.
  char folder[DATA_PATH_SIZE] = ".";
  if (!workingDirectoryWritable() && !userStateDirectory(folder, sizeof folder)) return;
  char name[DATA_PATH_SIZE + 256];
  snprintf(name, sizeof name, "%s/%s.log", folder, base);
  logStream = openRegularFileForAppend(name);
}

void closeLog() {
  if (logStream) fclose(logStream);
  logStream = nullptr;
}

void setLogEnabled(bool on) { logOn.store(on ? 1 : 0); }

bool logEnabled() { return logOn.load() != 0; }

void flushLog() {
  if (logStream) fflush(logStream);
}

void logText(const char* text) {
  if (!logStream || !logOn.load()) return;
  fputs(text, logStream);
  fflush(logStream);
}

void logNewGame() {
  if (!logStream || !logOn.load()) return;
  fputs("[Event \"Computer chess game\"]\n", logStream);
  const time_t now = time(nullptr);
  tm local;
  if (localtime_r(&now, &local) != nullptr)
    fprintf(logStream, "[Date \"%d.%02d.%02d\"]\n", local.tm_year + 1900, local.tm_mon + 1, local.tm_mday);
  fflush(logStream);
}

void logMove(const Game& game, Move move, const char* annotation) {
  if (!logStream || !logOn.load()) return;
  char san[32] = "";
  algebraicText(san, sizeof san, move, game.moveList, game.position);
  fprintf(logStream, "%d%s %s({%s})\n", (game.plyIndex + 1) / 2 + 1, game.sideToMove == BLACK ? "..." : ". ", san,
          annotation ? annotation : "");
  fflush(logStream);
}
