#include "egtb/tablebase.h"

// No tablebase access layer yet: every probe finds nothing.
void initTablebasesFromConfiguration() {}
