// The lock that lets PRINT read the game board while a search may be running.
#pragma once
#include "platform/thread.h"

// Held by the search thread while it makes its move on the game, and by PRINT while it
// copies the board; every other change of the game happens with no search running.
extern Mutex gameBoardMutex;
