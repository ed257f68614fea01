#include "search/search_state.h"

#include "board/engine_state.h"
#include "platform/clock.h"

SearchDisplay searchDisplay;
thread_local constinit SearchState searchState{};
thread_local constinit std::atomic<uint64_t>* nodeCounter = &searchDisplay.nodeCount;

namespace {

// A change of limits handed from the command loop to the search thread.
struct LimitRequest {
  std::atomic<int64_t> soft{0}, hard{0};
  std::atomic<int> pending{0};
};
LimitRequest limitRequest;

}  // namespace

std::atomic<int> helpersStop{0};

void pollClock() {
  // A helper leaves the clock to the main thread and only looks whether to stop.
  if (searchState.helper) {
    if (helpersStop.load(std::memory_order_relaxed)) longjmp(searchState.abortJump, 1);
    return;
  }
  if (limitRequest.pending.load(std::memory_order_relaxed) && limitRequest.pending.exchange(0))
    setTimeLimits(limitRequest.soft.load(), limitRequest.hard.load());
  if (searchState.nodeLimit != 0 && searchedNodes() >= searchState.nodeLimit)
    engineState.stopRequest.store(1);
  const int64_t elapsed = elapsedSince(searchState.limitOrigin);
  if (elapsed >= searchState.softLimit) searchState.softTimeUp = 1;
  if (elapsed >= searchState.hardLimit && !searchState.awaitingFirstMove) engineState.stopRequest.store(1);
}

void setTimeLimits(int64_t soft, int64_t hard) {
  limitRequest.pending.store(0);
  searchState.softTimeUp = 0;
  searchState.softLimit = soft;
  searchState.hardLimit = hard;
  searchState.limitOrigin = clockMs();
}

void requestTimeLimits(int64_t soft, int64_t hard) {
  limitRequest.soft.store(soft);
  limitRequest.hard.store(hard);
  limitRequest.pending.store(1);
}
