// Opening the files the engine reads: regular files only.
#pragma once
#include <cstdio>

// Opens a regular file for reading; null when it cannot be opened or is anything else
// (a directory, a FIFO, a device), so that a loader never blocks or reads without end.
FILE* openRegularFile(const char* path);
// Opens a regular file for appending (and reading), creating it when missing; null when it
// cannot be opened or is anything else, so that a FIFO in its place never blocks the caller.
FILE* openRegularFileForAppend(const char* path);
