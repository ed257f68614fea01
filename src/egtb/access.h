// Boundary to the tablebase access code: registering table files, finding the
// table of a material signature, indexing and reading values.
#pragma once
#include <cstdint>

constexpr int TABLE_NO_VALUE = 127;  // stored value that tells nothing

// Whether the engine was built with a table reader (the Gaviota library);
// without one nothing is ever registered.
bool tableReaderLinked();
// Registers the tables found in the directory list (",", ";" or ":" separated;
// empty pieces are skipped, "" alone is the working directory). A file that is
// cut short is not registered. Returns the number of tables registered.
int registerTables(const char* directories);
// Gives the reader a cache of that many bytes.
void setTableCache(long bytes);
// Bytes the reader's cache holds; 0 when it has none.
long tableCacheBytes();
// Table number for the ten counts (White P N B R Q, then Black): > 0 as counted,
// < 0 with colours exchanged, 0 none.
int findTable(const int* material);
// Whether the table's file for that side to move was found.
bool tableRegistered(int table, int side);
// Index of the position within the table. `first` holds the men of the side the
// table names first; `exchanged` says that side is Black on the board.
uint32_t tablePositionIndex(int table, int side, const int* first, const int* second, int epSquare, int exchanged);
// Stored value -128..127 of an indexed position (TABLE_NO_VALUE: no information).
int readTableValue(int table, int side, uint32_t index);
// Closes every table file and frees the cache; nothing is registered afterwards.
void closeTableFiles();
