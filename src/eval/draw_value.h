// The score of a drawn position as the evaluation counts it, fixed for each search.
#pragma once

// Largest static score: below the mate range and inside a signed 16-bit score field.
constexpr int SCORE_STATIC_BOUND = 31996;
constexpr int clampStaticScore(int v) {
  return v > SCORE_STATIC_BOUND ? SCORE_STATIC_BOUND : v < -SCORE_STATIC_BOUND ? -SCORE_STATIC_BOUND : v;
}

// Sets the draw score of the search about to run (already bounded by the search, which reads
// it once): it counts for rootSide. Called by the search thread at each search's start.
void setDrawValue(int drawScore, int rootSide);
// The draw score from White's view.
int whiteDrawValue();
