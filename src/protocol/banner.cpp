/*
 * Restores the stored banner, prints it and copies its beginning out as the engine's name. Each
 * byte depends on the two restored before it, so the work must start at the first byte with the
 * matching seeds.
 */
#include "protocol/banner.h"

#include <cstdio>
#include <cstring>

// Constant data.
const uint8_t scrambledBanner[] = {
    0x4C, 0x6D, 0x6B, 0x60, 0x57, 0x57, 0x55, 0x1F, 0x23, 0x2F, 0x3D, 0x12, 0x20, 0x78,
    0x6A, 0x65, 0x6C, 0x64, 0x65, 0x22, 0x5F, 0x6B, 0x6A, 0x6E, 0x6B, 0x20, 0x62, 0x6B,
    0x64, 0x60, 0x60, 0x62, 0x1B, 0x27, 0x26, 0x32, 0x30, 0x34, 0x0A, 0x00,
};

size_t unscrambleText(const uint8_t* stored, uint8_t olderSeed, uint8_t newerSeed, char* out, size_t size) {
  uint8_t older = olderSeed, newer = newerSeed;
  size_t n = 0;
  for (; n + 1 < size && stored[n] != 0; ++n) {
    // Only the low four bits of each state count: older 3, newer 5 and a stored 0x40 give 0x43,
    // then 0x46.
    const uint8_t byte = uint8_t(uint8_t((older & 15) + stored[n]) ^ (newer & 15));
    out[n] = char(byte);
    older = newer;
    newer = byte;
  }
  out[n] = '\0';
  return n;
}

void printBanner(char* engineName) {
  char banner[BANNER_SIZE];
  unscrambleText(scrambledBanner, BANNER_OLDER_SEED, BANNER_NEWER_SEED, banner, sizeof banner);
  fputs(banner, stdout);
  fflush(stdout);
  // The caller's buffer must hold ENGINE_NAME_LENGTH + 1 characters.
  memcpy(engineName, banner, ENGINE_NAME_LENGTH);
  engineName[ENGINE_NAME_LENGTH] = '\0';
}
