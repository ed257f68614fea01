// The capture search below the horizon; included by the node functions only.
#pragma once

// Position after `entryMove` with S to move; the record already carries ply p.
template <int S>
int quiesce(int alpha, int beta, int depth, int p, NodeRecord& rec, Move entryMove) {
  constexpr int O = 1 - S;
  const SideConstants& me = sideConstants[S];
  const SideConstants& them = sideConstants[O];
  const SearchBoard& b = searchBoard;

  // Material cut.
  const int margin = rec.pieceCount[0] == 0 && rec.pieceCount[1] == 0 ? 8000 : 1200;
  const int material = S == WHITE ? rec.materialBalance : -rec.materialBalance;
  if (material - margin >= beta) return beta;

  // Stand pat.
  const int v = evaluate(S, rec);
  if (v > alpha) {
    if (v >= beta) return v;
    alpha = v;
  }
  if (p == MAX_PLY) return v;

  // Captures, slots in order; a capturable king means the entry move was illegal.
  Move list[MOVE_LIST_SIZE];
  int n = 0;
  const int enemyBits = them.colourBits;
  for (int i = me.firstSlot; i < me.firstSlot + 16; ++i) {
    const int s = b.pieceSquare[i];
    if (s < 0) continue;
    const int kind = b.pieceKind[i];
    if (kind == me.pawnKind) {
      for (const PawnStep* e = pawnMoveTable[S][s]; e->target >= 0;) {
        const int t = e->target;
        const int victim = b.board[t];
        if (e->flags & PAWN_PUSH) {
          // Only a push to the last rank is searched; a blocked or quiet push skips its ray.
          if (victim != EMPTY || !(e->flags & PAWN_PROMOTES)) {
            e += e->skip;
            continue;
          }
          list[n++] = makeMoveWord(s, t, MOVE_PROMOTE_QUEEN) | 103u << 16;
        } else if (victim != EMPTY && colourBits(victim) == enemyBits) {
          if (victim == them.kingSlot) return SCORE_ILLEGAL;
          if (e->flags & PAWN_PROMOTES)
            list[n++] = makeMoveWord(s, t, MOVE_PROMOTE_QUEEN) | 103u << 16;
          else
            list[n++] = makeMoveWord(s, t) | uint32_t((b.pieceValue[victim] - b.pieceValue[i]) / 400 + 10) << 16;
        }
        ++e;
      }
    } else {
      for (const StepEntry* e = moveTable[kind][s]; e->target >= 0;) {
        const int victim = b.board[e->target];
        if (victim == EMPTY) {
          ++e;
          continue;
        }
        if (colourBits(victim) == enemyBits) {
          if (victim == them.kingSlot) return SCORE_ILLEGAL;
          list[n++] = makeMoveWord(s, e->target) | uint32_t((b.pieceValue[victim] - b.pieceValue[i]) / 400 + 10) << 16;
        }
        e += e->skip;
      }
    }
  }

  // En passant at the first level only.
  if (depth >= 0 && depth < 256 && entryMove != 0) {
    const int to = moveTo(entryMove), from = moveFrom(entryMove);
    const int piece = b.board[to];
    if (piece != EMPTY && b.pieceKind[piece] == them.pawnKind && rankOf(from) == them.pawnStartRank &&
        to - from == 2 * them.pawnDir) {
      const int f = fileOf(to);
      for (int side = -1; side <= 1; side += 2) {
        if ((side < 0 && f == 0) || (side > 0 && f == 7)) continue;
        const int e = b.board[to + side];
        if (e != EMPTY && colourBits(e) == me.colourBits && b.pieceKind[e] == me.pawnKind)
          list[n++] = makeMoveWord(to + side, from + them.pawnDir, MOVE_EN_PASSANT) | 10u << 16;
      }
    }
  }

  // Nothing to capture.
  if (n == 0) return v;
  list[n] = 0;

  // Largest key first.
  for (int i = 0; i < n; ++i) {
    const Move m = moveCode(pickMove(list, i));
    const int r = -searchNode<O>(m, 0, depth - 256, -beta, -alpha, &rec);
    if (r == -SCORE_ILLEGAL) continue;
    if (r > alpha) {
      adoptChildLine(p);
      if (r >= beta) return r;
      alpha = r;
    }
  }
  return alpha;
}
