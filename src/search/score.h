// Depth units and the score scale of the search: bounds, the mate range and
// mate distances. Scores are in 1/400 pawn from the side to move's view.
#pragma once

constexpr int PLY = 256;     // one ply of depth
constexpr int MAX_PLY = 39;  // deepest node of a line

constexpr int SCORE_INFINITE = 32767;
constexpr int SCORE_ILLEGAL = 32760;  // the entry move left its king attacked
constexpr int SCORE_BOOK = 32761;     // the move came from the book
constexpr int SCORE_MATE = 32700;
constexpr int SCORE_MATE_BOUND = 32000;  // beyond it a score is a mate distance
// Bound of the draw score, so that it stays far from the mate range.
constexpr int DRAW_SCORE_BOUND = 31000;

// The side to move mates at `ply` / is mated at `ply`.
constexpr int mateIn(int ply) { return SCORE_MATE - ply; }
constexpr int matedIn(int ply) { return ply - SCORE_MATE; }
