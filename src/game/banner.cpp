/*
 * Prints the start-up line, flushes it and cuts the engine name from its front.
 */
#include "game/banner.h"

#include <cstdio>
#include <cstring>

void printBanner(char* engineName) {
  static const char banner[] = "Quillon 1.0 chess engine\n";
  fputs(banner, stdout);
  fflush(stdout);
  memcpy(engineName, banner, ENGINE_NAME_LENGTH);
  engineName[ENGINE_NAME_LENGTH] = '\0';
}
