#include "game/status.h"

// Without a search there is no status to show.
void printStatusLine() {}
