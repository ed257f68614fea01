#include "eval/king_safety.h"

// Not scored yet.
int kingSafetyTerms(const NodeRecord&) { return 0; }
