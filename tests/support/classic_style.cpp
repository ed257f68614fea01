// Unit tests search in the classic style unless a test sets another one for itself: the
// full-width search's nodes and moves are the ones they pin down.
#include <gtest/gtest.h>

#include "search/search_style.h"

namespace {

struct ClassicStyle : ::testing::Environment {
  void SetUp() override { searchStyle.store(SEARCH_CLASSIC); }
};

::testing::Environment* const classicStyle = ::testing::AddGlobalTestEnvironment(new ClassicStyle);

}  // namespace
