#include "eval/development.h"

// Not scored yet.
int developmentBlockTerms(const NodeRecord&) { return 0; }
int earlyQueenTerm(const NodeRecord&) { return 0; }
int openingPatternTerms(const NodeRecord&) { return 0; }
