// The start-up banner; its first 12 characters are the engine's name.
#pragma once
#include <cstddef>
#include <cstdint>

constexpr int ENGINE_NAME_LENGTH = 12;
constexpr int BANNER_SIZE = 256;

// Seeds of the two unscrambling states.
constexpr uint8_t BANNER_OLDER_SEED = 0x5A;
constexpr uint8_t BANNER_NEWER_SEED = 0xC7;

// The banner as stored: scrambled, ending in a 0 byte.
extern const uint8_t scrambledBanner[];

// Unscrambles stored bytes up to the first 0 byte (or size - 1 bytes) into out; returns the length.
size_t unscrambleText(const uint8_t* stored, uint8_t olderSeed, uint8_t newerSeed, char* out, size_t size);
// Prints the banner and keeps the engine name (ENGINE_NAME_LENGTH characters and a terminator).
void printBanner(char* engineName);
