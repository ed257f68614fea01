#include "search/pv.h"

#include <cstring>

#include "board/castling.h"
#include "board/hashkeys.h"
#include "board/movegen.h"
#include "search/ttable.h"

Move currentPV[PV_LENGTH];
Move publishedPV[PV_LENGTH];
Mutex pvMutex;

void initPVChains(PVChains& pv) {
  int used = 0;
  for (int i = 0; i < PV_LENGTH; ++i) {
    // Chain 0 takes nodes 0 to 39, chain 1 the 39 from node 40, and chain 39 only node 819.
    const int length = PV_LENGTH - i;
    PVNode* first = &pv.nodes[used];
    for (int k = 0; k < length; ++k) {
      pv.nodes[used + k].move = 0;
      pv.nodes[used + k].next = k + 1 < length ? &pv.nodes[used + k + 1] : nullptr;
    }
    pv.chain[i] = first;
    used += length;
  }
}

void chainLine(const PVChains& pv, Move* line) {
  memset(line, 0, sizeof(Move) * PV_LENGTH);
  int n = 0;
  // Stopping at 39 moves leaves the last word of the zeroed array as the terminator.
  for (const PVNode* node = pv.chain[0]; node && node->move != 0 && n < PV_LENGTH - 1; node = node->next)
    line[n++] = node->move;
}

void publishLine(const Move* line) {
  lockMutex(pvMutex);
  memcpy(currentPV, line, sizeof currentPV);
  memcpy(publishedPV, currentPV, sizeof publishedPV);
  unlockMutex(pvMutex);
}

void publishPV(const PVChains& pv) {
  Move line[PV_LENGTH];
  chainLine(pv, line);
  publishLine(line);
}

void clearPV(PVChains& pv) {
  lockMutex(pvMutex);
  // publishedPV is left alone, so its last line can still be shown.
  memset(currentPV, 0, sizeof currentPV);
  unlockMutex(pvMutex);
  ensurePVChains(pv);
  for (PVNode* chain : pv.chain) chain->move = 0;
}

namespace {

// True when `move` takes one of the side's own men to a square no man of its own holds (or
// castles, which in Chess960 may land the king on its rook's square): a line left from another
// root may hold anything else.
bool movesOwnMan(const Position& pos, int side, Move move) {
  const int piece = pos.board[moveFrom(move)], target = pos.board[moveTo(move)];
  const auto own = [side](int slot) { return slot != EMPTY && (slot < 16) == (side == WHITE); };
  return own(piece) && (!own(target) || isCastlingMove(move));
}

}  // namespace

void storePVInTable(int side, const Position& pos) {
  Move line[PV_LENGTH];
  lockMutex(pvMutex);
  memcpy(line, currentPV, sizeof line);
  unlockMutex(pvMutex);
  storeLineInTable(side, pos, line);
}

void storeLineInTable(int side, const Position& pos, const Move* line) {
  if (!transpositionTable.entry) return;
  Position copy = pos;
  Move scratch[MOVE_LIST_SIZE];
  for (int i = 0; i < PV_LENGTH && line[i] != 0 && movesOwnMan(copy, side, line[i]); ++i) {
    // Hashed before the move is made, so the entry belongs to the position the move is played
    // from.
    computeHashKeys(copy);
    storeMoveOnly(tableEntry(copy.hashIndex, side), positionLock(copy), uint32_t(line[i]));
    const uint32_t r = makeSideMove(side, scratch, moveCode(line[i]), &copy);
    if (isIllegalEntry(r)) break;
    side = 1 - side;
  }
}
