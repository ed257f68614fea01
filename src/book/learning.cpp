#include "book/learning.h"

// The opening book is not built yet: there is nothing to credit.
void learnFromResult(Game&, int, int) {}
