#include "egtb/access.h"

// No table reader is linked in: nothing is ever registered, so every probe
// ends at "not registered" and the search goes on without tablebases.

void registerTables(const char*) {}
void setTableCache(void*, long) {}
long tableCacheBlocks() { return 0; }
int findTable(const int*) { return 0; }
bool tableRegistered(int, int) { return false; }
uint32_t tablePositionIndex(int, int, const int*, const int*, int, int) { return 0; }
int readTableValue(int, int, uint32_t) { return 127; }
void closeTableFiles() {}
