// The start-up banner; its first 12 characters are the engine's name.
#pragma once

constexpr int ENGINE_NAME_LENGTH = 12;

// Prints the banner and keeps the engine name (ENGINE_NAME_LENGTH characters and a terminator).
void printBanner(char* engineName);
