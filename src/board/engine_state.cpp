/*
 * Defines the one instance of the shared flags, starting from their in-class defaults.
 */
#include "board/engine_state.h"

EngineState engineState;
