#include "eval/draw_value.h"

#include "board/position.h"

namespace {
int whiteDraw = 0;  // main search thread, read by every search thread: the running search's draw score for White
}  // namespace

void setDrawValue(int drawScore, int rootSide) {
  const int draw = clampStaticScore(drawScore);
  whiteDraw = rootSide == WHITE ? draw : -draw;
}

int whiteDrawValue() { return whiteDraw; }
