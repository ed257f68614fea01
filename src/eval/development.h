// Development and opening patterns: development blocks, the early queen, castling, hemmed
// rooks, fianchetto, bishops in front of unmoved centre pawns, knight outposts.
#pragma once

#include "board/node.h"

// Development blocks, from White's view, for W (phase 0).
int developmentBlockTerms(const SearchBoard& board, const NodeRecord& node);
// The early queen sortie, from White's view, for the placement accumulator S (phases 0 and 1).
int earlyQueenTerm(const SearchBoard& board, const NodeRecord& node);
// Castling, hemmed rooks, fianchetto, bishops before centre pawns and knight outposts, from
// White's view, for W (phases 0 to 2).
int openingPatternTerms(const SearchBoard& board, const NodeRecord& node);
