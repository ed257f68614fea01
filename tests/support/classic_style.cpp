// Unit tests search in the classic style unless a test sets another one for itself: the
// full-width search's nodes and moves are the ones they pin down. Set before every test, so
// that a test that resets the configuration leaves no other style to the next; the selective
// style's evaluation is put back to its default likewise.
#include <gtest/gtest.h>

#include "search/search_style.h"

namespace {

struct ClassicStyle : ::testing::EmptyTestEventListener {
  void OnTestStart(const ::testing::TestInfo&) override {
    searchStyle.store(SEARCH_CLASSIC);
    evaluationChoice.store(DEFAULT_EVALUATION);
  }
};

struct ClassicStyleSetup : ::testing::Environment {
  void SetUp() override { ::testing::UnitTest::GetInstance()->listeners().Append(new ClassicStyle); }
};

::testing::Environment* const classicStyle = ::testing::AddGlobalTestEnvironment(new ClassicStyleSetup);

}  // namespace
