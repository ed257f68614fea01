// Trapped pieces and piece activity.
#pragma once

#include "board/node.h"

// Trapped bishops, knights and rooks, rooks and queens on pawnless files, queens, rooks and
// bishops short of room, from White's view, for W (phases 0 to 3).
int trappedPieceTerms(const SearchBoard& board, const NodeRecord& node);
// Connected rooks and the bishop pair, from White's view, for W (phases 1 to 3).
int pieceCoordinationTerms(const SearchBoard& board, const NodeRecord& node);
// Heavy pieces on the seventh and eighth ranks and rooks trapped by bishop and pawn, from
// White's view, for W (phases 2 and 3).
int lateMiddlegameTerms(const SearchBoard& board, const NodeRecord& node);
