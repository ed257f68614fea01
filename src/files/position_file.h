// Position files (POSITION, -p) and game files (PARTIE, -f).
#pragma once

struct Game;

// Line lengths read from the files; a longer position-file line keeps only its start,
// a longer game-file line is read in pieces.
constexpr int POSITION_LINE_SIZE = 64;   // 63 characters
constexpr int GAME_LINE_SIZE = 256;      // 255 characters

// Result of loadGameFile when the file cannot be opened or read, or a FEN line fails.
constexpr int GAME_FILE_FAILED = -10;

// Only regular files are opened; anything else counts as a file that cannot be opened.
// 0 on success, -1 when the file cannot be opened (the game untouched), -2 when a man
// cannot be placed, a king is missing or a read fails (the game is then left as a failed set-up).
int loadPositionFile(Game& game, const char* path);
// Loads a game file into the game: 0 when the whole file was read, GAME_FILE_FAILED,
// or the first non-zero result of makeGameMove (the moves before it stay played).
int loadGameFile(Game& game, const char* path);
