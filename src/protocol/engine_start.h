// Start-up in its fixed order, then the protocol the front end's first line asks for.
#pragma once

struct Game;

// Runs the configuration (and a batch job), the banner and the tablebases, then the xboard
// protocol, or UCI when the first input line is "uci"; with the argument "bench" the bench
// instead. Returns the exit status.
int runEngine(Game& game, int argc, char** argv);
