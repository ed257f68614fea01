// Opening the files the engine reads: regular files only.
#pragma once
#include <cstddef>
#include <cstdio>

// Opens a regular file for reading; null when it cannot be opened or is anything else
// (a directory, a FIFO, a device), so that a loader never blocks or reads without end.
FILE* openRegularFile(const char* path);
// Opens a regular file for appending (and reading), creating it when missing; null when it
// cannot be opened or is anything else, so that a FIFO in its place never blocks the caller.
FILE* openRegularFileForAppend(const char* path);
// Opens a regular file for reading and writing at any place (as "r+b"), created empty when
// missing and `create` is set; null when it cannot be opened or is anything else (errno is
// EINVAL for a file that is no regular file).
FILE* openRegularFileForUpdate(const char* path, bool create);
// Reads up to `size` bytes at `offset` of the open file, fewer only at its end or on an error;
// returns the bytes read. The file's position and any stream buffer are left alone.
size_t readAt(int fd, void* bytes, size_t size, long offset);
// Writes all `size` bytes at `offset`; false when they are not all written.
bool writeAt(int fd, const void* bytes, size_t size, long offset);
