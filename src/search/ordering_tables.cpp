#include "search/ordering_tables.h"

#include <cstring>

namespace {

constexpr int HISTORY_AGE_SHIFT = 8;  // each search keeps 1/256 of the old counters

}  // namespace

void ageHistory(OrderingTables& ordering) {
  for (int side = 0; side < 2; ++side) {
    for (uint32_t& c : ordering.historyTable[side]) c >>= HISTORY_AGE_SHIFT;
    ordering.historyMax[side] >>= HISTORY_AGE_SHIFT;
  }
  ordering.historyShift = 0;
}

void clearCounterMoves(OrderingTables& ordering) {
  memset(ordering.counterMoveTable, 0, sizeof ordering.counterMoveTable);
}

void clearKillers(OrderingTables& ordering) { memset(ordering.killerTable, 0, sizeof ordering.killerTable); }

void startFreshOrdering(OrderingTables& ordering) {
  ageHistory(ordering);
  clearCounterMoves(ordering);
  clearKillers(ordering);
  memset(ordering.followTable, 0, sizeof ordering.followTable);
}
