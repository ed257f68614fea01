// The UCI front end: the same game record, thinking control and search as the xboard one,
// spoken in the other protocol.
#pragma once

struct Game;

// A UCI line may hold a whole game ("position startpos moves ..."): 16 K characters hold
// more than 2,500 moves.
constexpr int UCI_LINE_SIZE = 16384;

// Answers the "uci" already read, then speaks UCI until "quit" or the end of input; returns
// the exit status.
int runUciLoop(Game& game, const char* engineName);
