#include "board/shared_flags.h"

EngineState engineState;
