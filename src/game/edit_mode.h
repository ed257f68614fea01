// EDIT: setting up a position piece by piece; PRINT: the board as text.
#pragma once

struct Game;

void runEditMode(Game& game);
void printGameBoard(const Game& game);
