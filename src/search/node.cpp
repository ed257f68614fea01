/*
 * Gives the shared board its single definition; static storage starts zeroed.
 */
#include "search/node.h"

SearchBoard searchBoard;
