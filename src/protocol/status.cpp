#include "protocol/status.h"

#include "search/driver.h"

// Reads only the search's display counters, never the board.
void printStatusLine() { printSearchStatus(); }
