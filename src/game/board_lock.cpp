#include "game/board_lock.h"

Mutex gameBoardMutex;  // shared by the command loop (PRINT) and the search thread (its move)
