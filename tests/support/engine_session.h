// A protocol session with the real engine: started in a fresh working directory, spoken to
// line by line, ended and cleaned up with the object.
#pragma once
#include <string>
#include <vector>

#include "support/engine_process.h"

using Lines = std::vector<std::string>;

struct EngineSession {
  EngineProcess e;
  int replyMs;
  // Starts the engine in `dir`; without `readBanner` the caller reads (or checks) the banner.
  explicit EngineSession(const std::string& dir = makeTempDir(), const std::vector<std::string>& args = {},
                         bool readBanner = true, int replyTimeoutMs = 20000)
      : replyMs(replyTimeoutMs) {
    started = startEngine(e, QUILLON_EXE, "quillon", args, dir);
    std::string line;
    if (started && readBanner) started = readLine(e, line, replyMs);
  }
  ~EngineSession() {
    closeAndWait(e);
    removeWorkDir(e);
  }
  EngineSession(const EngineSession&) = delete;
  EngineSession& operator=(const EngineSession&) = delete;
  // Sends the lines and returns everything the engine answered to them.
  Lines say(const Lines& lines) {
    for (const std::string& l : lines) sendLine(e, l);
    return syncLines(e, replyMs);
  }
  // Reads until a "move" line; its move, or "" after the timeout.
  std::string awaitMove(int timeoutMs) {
    std::string line;
    if (!readUntil(e, "move ", line, timeoutMs)) return "";
    return line.substr(5);
  }
  // Sends the lines and returns the move that follows, which a fast search may print before
  // the lines' sync is answered.
  std::string sayAndAwaitMove(const Lines& lines, int timeoutMs) {
    for (const std::string& l : say(lines))
      if (l.rfind("move ", 0) == 0) return l.substr(5);
    return awaitMove(timeoutMs);
  }
  bool started = false;
};
