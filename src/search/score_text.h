// Score text for thinking lines and the log.
#pragma once
#include <cstddef>

// Writes the text of a score in 1/400 pawn: "+0.12 ", "-MAT3 ", "+INF ", or one blank.
void scoreText(char* buf, size_t size, int score);
