/*
 * Wraps flock, which either blocks until the lock is had or is polled until the wait runs out.
 */
#include "platform/file_lock.h"

#include <sys/file.h>

#include <cerrno>

#include "platform/clock.h"

namespace {

constexpr uint32_t LOCK_RETRY_MS = 1;

}  // namespace

bool lockFile(int fd, int waitMs) {
  if (waitMs == LOCK_WAIT_FOREVER) {
    int r;
    while ((r = flock(fd, LOCK_EX)) != 0 && errno == EINTR) {
    }
    return r == 0;
  }
  const uint32_t start = clockMs();
  for (;;) {
    if (flock(fd, LOCK_EX | LOCK_NB) == 0) return true;
    if (errno != EWOULDBLOCK && errno != EINTR) return false;
    // Checked after the attempt, so a waitMs of 0 still tries the lock once.
    if (elapsedSince(start) >= uint32_t(waitMs)) return false;
    sleepMs(LOCK_RETRY_MS);
  }
}

void unlockFile(int fd) { flock(fd, LOCK_UN); }
