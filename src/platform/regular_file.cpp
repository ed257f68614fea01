/*
 * Opens regular files as streams and moves blocks of bytes at given offsets. The three openers
 * share openRegular and differ only in their flags and stream mode. readAt and writeAt work on the
 * bare descriptor and repeat short transfers.
 */
#include "platform/regular_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace {

// O_NONBLOCK: opening a FIFO with no peer would otherwise wait for one. Blocking is restored
// once the descriptor is known to be a regular file.
FILE* openRegular(const char* path, int flags, const char* mode) {
  const int fd = open(path, flags | O_NONBLOCK | O_CLOEXEC, 0644);
  if (fd < 0) return nullptr;
  struct stat info;
  const int status = fcntl(fd, F_GETFL);
  // The open descriptor is tested, not the path, so the file checked is the very file that is
  // used.
  if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || status < 0 || fcntl(fd, F_SETFL, status & ~O_NONBLOCK) != 0) {
    close(fd);
    // Set after close, which may change errno itself.
    errno = EINVAL;
    return nullptr;
  }
  FILE* file = fdopen(fd, mode);
  // The stream owns the descriptor only once fdopen succeeds; until then it must be closed here.
  if (!file) close(fd);
  return file;
}

}  // namespace

FILE* openRegularFile(const char* path) { return openRegular(path, O_RDONLY, "r"); }

FILE* openRegularFileForAppend(const char* path) { return openRegular(path, O_RDWR | O_APPEND | O_CREAT, "a+"); }

FILE* openRegularFileForUpdate(const char* path, bool create) {
  return openRegular(path, O_RDWR | (create ? O_CREAT : 0), "r+b");
}

size_t readAt(int fd, void* bytes, size_t size, long offset) {
  size_t done = 0;
  while (done < size) {
    const ssize_t n = pread(fd, static_cast<char*>(bytes) + done, size - done, offset + long(done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    // A short read goes on where it stopped: 60 of 100 bytes read at offset 40 leave 40 to read at
    // offset 100.
    done += size_t(n);
  }
  return done;
}

bool writeAt(int fd, const void* bytes, size_t size, long offset) {
  size_t done = 0;
  while (done < size) {
    const ssize_t n = pwrite(fd, static_cast<const char*>(bytes) + done, size - done, offset + long(done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += size_t(n);
  }
  return true;
}
