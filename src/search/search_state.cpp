#include "search/search_state.h"

#include "board/shared_flags.h"
#include "platform/clock.h"

SearchDisplay searchDisplay;

namespace {

// A change of limits handed from the command loop to the search thread.
struct LimitRequest {
  std::atomic<int64_t> soft{0}, hard{0};
  std::atomic<int> pending{0};
};
LimitRequest limitRequest;

}  // namespace

std::atomic<int> helpersStop{0};

int64_t searchClockReading(const SearchState& state) {
  if (state.nodesPerSecond == 0) return clockMs();
  return int64_t(searchedNodes() * 1000 / state.nodesPerSecond);
}

void pollClock(SearchState& state) {
  // A helper leaves the clock to the main thread and only looks whether to stop.
  if (state.helper) {
    if (helpersStop.load(std::memory_order_relaxed)) longjmp(state.abortJump, 1);
    return;
  }
  if (limitRequest.pending.load(std::memory_order_relaxed) && limitRequest.pending.exchange(0))
    setTimeLimits(state, limitRequest.soft.load(), limitRequest.hard.load());
  if (state.nodeLimit != 0 && searchedNodes() >= state.nodeLimit) engineState.stopRequest.store(1);
  const int64_t elapsed = state.nodesPerSecond != 0
                              ? int64_t((searchedNodes() - state.limitOriginNodes) * 1000 / state.nodesPerSecond)
                              : int64_t(elapsedSince(state.limitOrigin));
  if (elapsed >= state.softLimit) state.softTimeUp = 1;
  if (elapsed >= state.hardLimit && !state.awaitingFirstMove) engineState.stopRequest.store(1);
}

void setTimeLimits(SearchState& state, int64_t soft, int64_t hard) {
  limitRequest.pending.store(0);
  state.softTimeUp = 0;
  state.softLimit = soft;
  state.hardLimit = hard;
  state.limitOrigin = clockMs();
  state.limitOriginNodes = searchedNodes();
}

void requestTimeLimits(int64_t soft, int64_t hard) {
  limitRequest.soft.store(soft);
  limitRequest.hard.store(hard);
  limitRequest.pending.store(1);
}
