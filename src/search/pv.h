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

// One search thread's lines: chain[i] heads a chain of 40 - i of its nodes. The chains point
// into the nodes, so a set stays where it was linked.
struct PVChains {
  PVNode* chain[PV_LENGTH];
  PVNode nodes[PV_NODE_COUNT];
};
// Zero-terminated; both guarded by pvMutex.
extern Move currentPV[PV_LENGTH];
extern Move publishedPV[PV_LENGTH];
extern Mutex pvMutex;

// Links the set's 820 nodes into its 40 chains.
void initPVChains(PVChains& pv);
// The same, once per set: before its thread's first search.
inline void ensurePVChains(PVChains& pv) {
  if (pv.chain[0] == nullptr) initPVChains(pv);
}
// Copies the line of chain 0 (at most 39 moves and a 0) into both copies.
void publishPV(const PVChains& pv);
// The line of chain 0 (at most 39 moves), zero-filled to PV_LENGTH.
void chainLine(const PVChains& pv, Move* line);
// Makes `line` (zero-terminated, PV_LENGTH words) the current and the published variation.
void publishLine(const Move* line);
// Empties the current copy and the first move of every chain.
void clearPV(PVChains& pv);
// Writes the current line into the table as move-only entries, playing it from `pos`.
void storePVInTable(int side, const Position& pos);
// The same for a line of PV_LENGTH words.
void storeLineInTable(int side, const Position& pos, const Move* line);

// The node of ply p takes the child's line behind its own first node.
inline void adoptChildLine(PVChains& pv, int p) {
  PVNode* t = pv.chain[p - 1]->next;
  pv.chain[p - 1]->next = pv.chain[p];
  pv.chain[p] = t;
}
