#include "search/search_state.h"

#include "board/engine_state.h"
#include "platform/clock.h"

SearchDisplay searchDisplay;
SearchState searchState;

void pollClock() {
  const int64_t elapsed = elapsedSince(searchState.limitOrigin);
  if (elapsed >= searchState.softLimit) searchState.softTimeUp = 1;
  if (elapsed >= searchState.hardLimit) engineState.stopRequest.store(1);
}

void setTimeLimits(int64_t soft, int64_t hard) {
  searchState.softTimeUp = 0;
  searchState.softLimit = soft;
  searchState.hardLimit = hard;
  searchState.limitOrigin = clockMs();
}
