#include "game/edit_mode.h"

// Neither the edit mode nor the board print exist yet.
void runEditMode(Game&) {}
void printGameBoard(const Game&) {}
