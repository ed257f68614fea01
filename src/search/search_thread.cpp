#include "search/search_thread.h"

SearchThread mainSearch;

void startSearchOn(SearchThread& t, const SearchSetup& setup) {
  SearchState& state = t.state;
  state.rootSide = setup.rootSide;
  state.drawScore = setup.drawScore;
  state.selective = setup.selective;
  state.network = setup.network;
  state.nodeLimit = setup.nodeLimit;
  state.pollMask = (setup.countsNodes ? NODE_LIMIT_POLL_NODES : CLOCK_POLL_NODES) - 1;
  state.awaitingFirstMove = setup.awaitingFirstMove;
  if (setup.fresh) startFreshOrdering(t.ordering);
}
