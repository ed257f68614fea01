#include "eval/evaluate.h"

// Material and placement only, until the evaluation lands.
int evaluate(int side, NodeRecord& node) {
  const int white = node.materialBalance + node.pieceSquareBalance;
  return (side == WHITE ? white : -white) & ~3;
}
