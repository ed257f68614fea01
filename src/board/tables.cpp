/*
 * Precomputes where pieces can go from each square, so that readers walk lists instead of testing
 * board edges. Piece lists hold whole rays in direction order, pawn lists put pushes before
 * captures, and both end in a target of -1. A separate pass finds the step joining two squares.
 * The passes don't depend on each other, but until initMoveTables has run the lists hold zeros,
 * not end marks.
 */
#include "board/tables.h"

#include <cstdlib>

#include "board/position.h"

StepEntry moveTable[5][64][MOVE_TABLE_ROOM];
PawnStep pawnMoveTable[2][64][6];
int8_t lineStep[64][64];
// Knight steps are 6, 10, 15 and 17, diagonals 7 and 9, straights 1 and 8.
const int8_t stepKind[18] = {0, 1, 0, 0, 0, 0, 3, 2, 1, 2, 3, 0, 0, 0, 0, 3, 0, 3};

namespace {

struct KindSteps {
  int count;
  int offsets[8];
  bool slides;
};

// Direction orders by kind: KING, QUEEN, ROOK, BISHOP, KNIGHT.
constexpr KindSteps kindSteps[5] = {
    {8, {8, -8, 1, -1, 7, -7, 9, -9}, false},
    {8, {8, -8, 1, -1, 7, -7, 9, -9}, true},
    {4, {8, -8, 1, -1}, true},
    {4, {7, -7, 9, -9}, true},
    {8, {10, -10, 17, -17, 15, -15, 6, -6}, false},
};

// A step stays on the board when the target is 0..63 and the file moves by at most 2.
bool onBoardStep(int from, int to) { return to >= 0 && to <= 63 && std::abs(fileOf(to) - fileOf(from)) <= 2; }

void buildPieceTables() {
  for (int kind = KING; kind <= KNIGHT; ++kind) {
    const KindSteps& ks = kindSteps[kind];
    for (int sq = 0; sq < 64; ++sq) {
      StepEntry* out = moveTable[kind][sq];
      int n = 0;
      for (int d = 0; d < ks.count; ++d) {
        int rayStart = n;
        int from = sq;
        for (;;) {
          int to = from + ks.offsets[d];
          if (!onBoardStep(from, to)) break;
          out[n++] = {int8_t(to), 1};
          if (!ks.slides) break;
          from = to;
        }
        // Known only once the ray is complete: a rook on square 0 gets skips 7 down to 1 along its
        // first ray, so index plus skip lands on the next ray.
        for (int i = rayStart; i < n; ++i) out[i].skip = int8_t(n - i);
      }
      out[n] = {-1, 0};
    }
  }
}

void addPawnStep(PawnStep* out, int& n, int from, int to, int skip, int flags) {
  if (!onBoardStep(from, to)) return;  // a pawn on its last rank has nowhere to go
  out[n++] = {int8_t(to), int8_t(skip), int8_t(flags)};
}

void buildPawnTables() {
  for (int colour = WHITE; colour <= BLACK; ++colour) {
    const int dir = colour == WHITE ? 8 : -8;
    const int startRank = colour == WHITE ? 1 : 6;
    const int lastFromRank = colour == WHITE ? 6 : 1;
    for (int sq = 0; sq < 64; ++sq) {
      PawnStep* out = pawnMoveTable[colour][sq];
      int n = 0;
      const int f = fileOf(sq), r = rankOf(sq);
      const int promotes = r == lastFromRank ? PAWN_PROMOTES : 0;
      // On the start rank a skip of 2 also passes over the double push, which a blocked first
      // square rules out too.
      addPawnStep(out, n, sq, sq + dir, r == startRank ? 2 : 1, PAWN_PUSH | promotes);
      if (r == startRank) addPawnStep(out, n, sq, sq + 2 * dir, 1, PAWN_PUSH);
      // Captures toward the a-file first, then toward the h-file.
      if (f > 0) addPawnStep(out, n, sq, sq + dir - 1, 1, promotes);
      if (f < 7) addPawnStep(out, n, sq, sq + dir + 1, 1, promotes);
      out[n] = {-1, 0, 0};
    }
  }
}

void buildLineSteps() {
  for (int from = 0; from < 64; ++from) {
    for (int to = 0; to < 64; ++to) {
      const int df = std::abs(fileOf(to) - fileOf(from));
      const int dr = std::abs(rankOf(to) - rankOf(from));
      const int delta = to - from;
      int step = 0;
      // Tested first: df and dr are both 0 here and would divide by zero below.
      if (from == to) step = 0;
      else if (df == 0) step = delta / dr;
      else if (dr == 0) step = delta / df;
      else if (df == dr) step = delta / dr;
      else if ((df == 1 && dr == 2) || (df == 2 && dr == 1)) step = delta;
      lineStep[from][to] = int8_t(step);
    }
  }
}

}  // namespace

void initMoveTables() {
  buildPieceTables();
  buildPawnTables();
  buildLineSteps();
}
