#include "game/startup.h"

#include <cstdio>

#include "board/hashkeys.h"
#include "board/tables.h"
#include "eval/distance_tables.h"
#include "eval/nnue.h"
#include "search/search_thread.h"

void initStartupTables() {
  static bool built = false;
  if (built) return;
  built = true;
  initMoveTables();
  initDistanceTables();
  initPVChains(mainSearch.pv);
  initHashKeys();
  const char* reason = nullptr;
  if (!nnue::loadDefaultNetwork(&reason)) fprintf(stderr, "built-in network refused: %s\n", reason);
}
