// The fixed numbers the Polyglot book key is built from.
#pragma once
#include <cstdint>

constexpr int POLYGLOT_RANDOM_COUNT = 781;
constexpr int POLYGLOT_RANDOM_CASTLE = 768;      // White short, White long, Black short, Black long
constexpr int POLYGLOT_RANDOM_EN_PASSANT = 772;  // plus the file of the double-stepped pawn
constexpr int POLYGLOT_RANDOM_TURN = 780;        // White to move

extern const uint64_t polyglotRandom[POLYGLOT_RANDOM_COUNT];
