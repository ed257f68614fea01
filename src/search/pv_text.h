// Text of the published principal variation: for the thinking line and the log.
#pragma once
#include <cstddef>

#include "board/position.h"

constexpr size_t PV_TEXT_SIZE = 40 * 6 + 1;

// The published variation in coordinate notation, each move and a blank, after
// `leading` unless it is 0 (a ponder search's predicted move); empty when there is none.
void pvText(char* buf, size_t size, Move leading);
// The log's score and variation: written only when the published variation
// differs from the one last written (then remembered); else buf is empty.
void logAnnotationText(char* buf, size_t size, int score);
