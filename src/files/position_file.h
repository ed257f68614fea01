// Position files (POSITION, -p) and game files (PARTIE, -f).
#pragma once

struct Game;

// Line lengths read from the files; a longer position-file line keeps only its start,
// a longer game-file line is read in pieces.
constexpr int POSITION_LINE_SIZE = 64;  // 63 characters
constexpr int GAME_LINE_SIZE = 256;     // 255 characters

// Result of loadGameFile when the file cannot be opened or read, or a FEN line fails.
constexpr int GAME_FILE_FAILED = -10;

// Results of loadPositionFile.
enum PositionFileResult : int {
  POSITION_FILE_LOADED = 0,
  POSITION_FILE_UNREADABLE = -1,  // cannot be opened: the game untouched
  POSITION_FILE_BAD_MAN = -2,     // a man cannot be placed, a king is missing or a read fails:
                                  // the game is left as a failed set-up
};

// Only regular files are opened; anything else counts as a file that cannot be opened.
int loadPositionFile(Game& game, const char* path);
// Loads a game file into the game: 0 when the whole file was read, GAME_FILE_FAILED,
// or the first non-zero result of makeGameMove (the moves before it stay played).
int loadGameFile(Game& game, const char* path);
