// The principal variation: per-ply chains built by the search, the current and
// published copies under pvMutex, and its replay into the transposition table.
#pragma once
#include <cstdint>

#include "board/position.h"
#include "platform/thread.h"

constexpr int PV_LENGTH = 40;
constexpr int PV_NODE_COUNT = 820;  // 40 + 39 + ... + 1

struct PVNode {
  PVNode* next;
  Move move;
};

// pvChains[i] heads a chain of 40 - i nodes; one set per search thread.
extern thread_local constinit PVNode* pvChains[PV_LENGTH];
// Zero-terminated; both guarded by pvMutex.
extern Move currentPV[PV_LENGTH];
extern Move publishedPV[PV_LENGTH];
extern Mutex pvMutex;

// Links the calling thread's 820 nodes into its 40 chains.
void initPVChains();
// The same, once per thread: before the thread's first search.
inline void ensurePVChains() {
  if (pvChains[0] == nullptr) initPVChains();
}
// Copies the line of chain 0 (at most 39 moves and a 0) into both copies.
void publishPV();
// The line of chain 0 (at most 39 moves), zero-filled to PV_LENGTH.
void chainLine(Move* line);
// Makes `line` (zero-terminated, PV_LENGTH words) the current and the published variation.
void publishLine(const Move* line);
// Empties the current copy and the first move of every chain.
void clearPV();
// Writes the current line into the table as move-only entries, playing it from `pos`.
void storePVInTable(int side, const Position& pos);
// The same for a line of PV_LENGTH words.
void storeLineInTable(int side, const Position& pos, const Move* line);

// The node of ply p takes the child's line behind its own first node.
inline void adoptChildLine(int p) {
  PVNode* t = pvChains[p - 1]->next;
  pvChains[p - 1]->next = pvChains[p];
  pvChains[p] = t;
}
