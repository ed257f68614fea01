// Perft over the search's own generator, play, take back and legality test,
// optionally checking every incremental word against a from-scratch computation.
#pragma once
#include <cstdint>

#include "board/node.h"
#include "board/position.h"

// Leaves of the legal move tree of `depth` plies below `root` with `side` to move;
// entryMove is the move that led to the root (for en passant), or 0. With `check`,
// *mismatches counts the plays after which a word differs from the reference; with
// `checkNetwork`, also the nodes whose network accumulator, kept by the moves' feature notes as
// the search keeps it, differs from a refresh. Loads the root into `board`, plays on it and
// leaves it as loaded.
uint64_t searchPerft(SearchBoard& board, const Position& root, int side, Move entryMove, int depth, bool check,
                     uint64_t* mismatches, bool checkNetwork = false);
// 0 when every incremental word of `rec` and `board` equals its value computed from scratch
// on `reference` (the same position made by the game generator), else the number of the
// first differing item.
int compareWithReference(const SearchBoard& board, const NodeRecord& rec, const Position& reference);
