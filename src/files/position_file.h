// Position files (POSITION, -p) and game files (PARTIE, -f).
#pragma once

struct Game;

// 0 on success, -1 when the file cannot be opened, -2 when a man cannot be placed or a king is missing.
int loadPositionFile(Game& game, const char* path);
// Loads a game file into the game; returns its result code.
int loadGameFile(Game& game, const char* path);
