// Opening the files the engine reads: regular files only.
#pragma once
#include <cstdio>

// Opens a regular file for reading; null when it cannot be opened or is anything else
// (a directory, a FIFO, a device), so that a loader never blocks or reads without end.
FILE* openRegularFile(const char* path);
