#include "game/configuration.h"

// Defaults only, until the configuration file and options are read.
int applyConfiguration(Game&, int, char**) { return -1; }
