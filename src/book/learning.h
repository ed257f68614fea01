// Crediting the engine's book moves of a finished game with its result.
#pragma once

struct Game;

// points: 2 the engine won, 1 draw, 0 the engine lost.
void learnFromResult(Game& game, int points, int engineSide);
