// Advisory whole-file locks, so that processes sharing a file update it one at a time.
#pragma once

constexpr int LOCK_WAIT_FOREVER = -1;

// Takes the exclusive lock on the open file, waiting at most waitMs for it (LOCK_WAIT_FOREVER:
// as long as it takes). False when it was not had in time or the file cannot be locked.
bool lockFile(int fd, int waitMs);
void unlockFile(int fd);
