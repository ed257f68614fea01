#include "eval/draw_value.h"

#include "board/position.h"

namespace {
int whiteDraw = 0;  // search thread: the draw score of the running search from White's view
}  // namespace

void setDrawValue(int drawScore, int rootSide) {
  const int draw = clampStaticScore(drawScore);
  whiteDraw = rootSide == WHITE ? draw : -draw;
}

int whiteDrawValue() { return whiteDraw; }
