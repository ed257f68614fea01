// Configuration file "quillon.cfg" and command-line options.
#pragma once
#include <cstdint>

struct Game;

constexpr const char* CONFIG_FILE_NAME = "quillon.cfg";
constexpr int CONFIG_LINE_PIECE = 126;          // the file is read in pieces of 126 characters
constexpr int TABLEBASE_DIRECTORY_SIZE = 1024;  // longest accepted directory text, terminator included
constexpr int MAX_BATCH_SECONDS = 1000000;      // -t beyond this is cut to it (tenths and ms stay in range)
constexpr int MAX_HASH_SIZE_LOG2 = 30;          // the table caps far below; only keeps the shift sane
constexpr double MAX_SCORE_PAWNS = 80.0;        // NULLEVAL: 80 pawns = 32000, below mate scores
constexpr int MAX_DRAW_VALUE_CP = 8000;         // the front ends' draw value: NULLEVAL's 80 pawns
constexpr double MAX_THRESHOLD_PAWNS = 100.0;   // -v: far enough to reach "verification off" (-v-90)
constexpr int NETWORK_PATH_SIZE = 1024;         // longest accepted network file name, terminator included

// Settings: written at start-up by the configuration and the options, constant afterwards.
extern int hashSizeLog2;                                   // log2 of the table entries, for allocateTables
extern char tablebaseDirectory[TABLEBASE_DIRECTORY_SIZE];  // "" = working directory
extern int32_t tablebaseCacheBytes;                        // tablebase cache, bytes
extern int bookBuildSeconds;                               // verification search per new book move (-t)
extern int bookScoreThreshold;                             // score a new book move must reach (-v)
extern int bookPlyLimit;                                   // last ply of a game that book building uses (-l)
extern int bookBuildSwitch;                                // -0
extern int bookFromPgn;                                    // -g
extern int bookBuildProgress;                              // -s: progress lines while building
extern const char* bookSourceFile;                         // -x file (null: no book building)
extern char networkFile[NETWORK_PATH_SIZE];                // the network in use: "" the built-in one

// Puts every setting back to its default (start-up state).
void resetConfiguration();
// Reads one line (or 126-character piece) of the configuration file.
void parseConfigurationLine(const char* line);
// Reads a configuration file; a missing file, or one that is not a regular file, leaves the defaults.
void readConfigurationFile(const char* path);
// Reads "quillon.cfg" from the working directory, else the user's folder, else the installed one.
void readConfiguration();
// Takes the text after TABLEBASE= (or a front end's tablebase path) as tablebaseDirectory:
// blanks and tabs before it and a final newline are dropped; a text too long is refused.
void takeTablebaseDirectory(const char* value);
// Takes the text after BOOK= (or -b, or a front end's book option) as the play book: blanks at
// its ends dropped, "" the default book; false, the book unchanged, when the text is too long.
bool takeBookPath(const char* value);
// Takes the text after EVALFILE= (or -n, or a front end's option) as the network to evaluate
// with: blanks at its ends dropped, "" or "<empty>" the built-in network. False, with *reason,
// when the text is too long or the file is refused; the network in use then stays. Never
// while a search runs: the front end stops it first.
bool takeNetworkFile(const char* value, const char** reason);
// Initialises the tablebases with tablebaseDirectory and tablebaseCacheBytes, closing
// tables opened before.
void initConfiguredTablebases();
// Reads the configuration and the options, allocates the tables and runs a batch job.
// Returns -1 to go on with the protocol loop, or the exit status of the process.
int applyConfiguration(Game& game, int argc, char** argv);
