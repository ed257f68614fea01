/*
 * Reads the time of day as milliseconds counted from the whole second that initClock stored.
 */
#include "platform/clock.h"

#include <sys/time.h>
#include <unistd.h>

#include <atomic>
#include <ctime>

namespace {
std::atomic<long> originSeconds{0};  // set once at start-up
}

void initClock() {
  timeval tv;
  gettimeofday(&tv, nullptr);
  originSeconds.store(tv.tv_sec, std::memory_order_relaxed);
}

uint32_t clockMs() {
  timeval tv;
  gettimeofday(&tv, nullptr);
  return uint32_t((tv.tv_sec - originSeconds.load(std::memory_order_relaxed)) * 1000 + tv.tv_usec / 1000);
}

void sleepMs(uint32_t ms) {
  timespec ts;
  ts.tv_sec = ms / 1000;
  ts.tv_nsec = long(ms % 1000) * 1000000L;
  // An interrupted nanosleep writes the time still to sleep back into ts, so the loop goes on with
  // the remainder.
  while (nanosleep(&ts, &ts) != 0) {
  }
}

unsigned clockSeed() {
  timeval tv;
  gettimeofday(&tv, nullptr);
  return unsigned(tv.tv_sec) ^ unsigned(tv.tv_usec) << 11 ^ unsigned(getpid()) << 3;
}
