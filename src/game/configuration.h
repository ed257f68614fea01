// Configuration file and command-line options.
#pragma once

struct Game;

// Reads the configuration and the options; returns -1 to go on with the protocol
// loop, or the exit status of a batch job that has run.
int applyConfiguration(Game& game, int argc, char** argv);
