/*
 * Builds the shared tables on the first call; the plain static flag requires that calls never
 * overlap.
 */
#include "game/startup.h"

#include "board/hashkeys.h"
#include "board/tables.h"
#include "eval/distance_tables.h"
#include "search/search_thread.h"

void initStartupTables() {
  static bool built = false;
  if (built) return;
  built = true;
  initMoveTables();
  initDistanceTables();
  initPVChains(mainSearch.pv);
  initHashKeys();
}
