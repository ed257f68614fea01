// quillon-latency [COUNT]: the reply time on fast clocks as a front end sees it. Starts the
// built engine behind pipes, sends "go" COUNT times (20 by default) for each control and clock,
// and prints the least, median and largest time from "go" to the "move" line in milliseconds,
// beside the clock the engine was given. A figure to watch, not a test: it measures the
// machine as much as the engine.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "support/engine_process.h"

namespace {

const char* const levels[] = {"level 0 0:01 0.01", "level 0 0:02 0.02", "level 0 0:02 0", "level 40 0:02 0"};
const int clocksMs[] = {50, 300, 1000, 2000};
constexpr int DEFAULT_COUNT = 20;
constexpr int REPLY_TIMEOUT_MS = 20000;

}  // namespace

int main(int argc, char** argv) {
  int count = argc > 1 ? atoi(argv[1]) : DEFAULT_COUNT;
  if (count < 1) count = DEFAULT_COUNT;
  EngineProcess e;
  if (!startEngine(e)) {
    fprintf(stderr, "quillon-latency: cannot start %s\n", QUILLON_EXE);
    return 1;
  }
  std::string line;
  readLine(e, line, REPLY_TIMEOUT_MS);  // the banner
  sendLine(e, "xboard");
  sendLine(e, "protover 2");
  syncLines(e);
  printf("%-20s %8s %8s %8s %8s\n", "control", "clock ms", "least", "median", "largest");
  for (const char* level : levels) {
    for (int clockMs : clocksMs) {
      std::vector<long long> replies;
      for (int i = 0; i < count; ++i) {
        sendLine(e, "new");
        sendLine(e, level);
        sendLine(e, "time " + std::to_string(clockMs / 10));
        sendLine(e, "otim " + std::to_string(clockMs / 10));
        syncLines(e);
        const auto t0 = std::chrono::steady_clock::now();
        sendLine(e, "go");
        if (!readUntil(e, "move ", line, REPLY_TIMEOUT_MS)) {
          fprintf(stderr, "quillon-latency: no reply to %s at %d ms\n", level, clockMs);
          finishEngine(e);
          removeWorkDir(e);
          return 1;
        }
        const auto used = std::chrono::steady_clock::now() - t0;
        replies.push_back(std::chrono::duration_cast<std::chrono::microseconds>(used).count());
      }
      std::sort(replies.begin(), replies.end());
      printf("%-20s %8d %8.1f %8.1f %8.1f\n", level + 6, clockMs, replies.front() / 1000.0,
             replies[replies.size() / 2] / 1000.0, replies.back() / 1000.0);
    }
  }
  finishEngine(e);
  removeWorkDir(e);
  return 0;
}
