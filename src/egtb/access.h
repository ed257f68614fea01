// Boundary to the tablebase access code: registering table files, finding the
// table of a material signature, indexing and reading values.
#pragma once
#include <cstdint>

// Registers the tables found in the directory list (",", ";" or ":" separated).
void registerTables(const char* directories);
void setTableCache(void* block, long bytes);
// Number of cache blocks in use; 0 when no cache holds anything.
long tableCacheBlocks();
// Table number for the ten counts: > 0 as counted, < 0 with colours exchanged, 0 none.
int findTable(const int* material);
bool tableRegistered(int table, int side);
uint32_t tablePositionIndex(int table, int side, const int* first, const int* second, int epSquare, int exchanged);
// Stored value -128..127 (127: no information).
int readTableValue(int table, int side, uint32_t index);
void closeTableFiles();
