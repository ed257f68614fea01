#include "eval/pawn_structure.h"

// Pawn structure is not scored yet: no score and no passers.
int evaluatePawnStructure(const NodeRecord&, int, int&, int&) { return 0; }
