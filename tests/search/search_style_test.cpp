#include <gtest/gtest.h>

#include "search/search_style.h"

TEST(SearchStyle, NamesAreReadInAnyCaseAndNothingElse) {
  struct Case {
    const char* text;
    int style;  // -1: refused
  };
  const Case cases[] = {{"classic", SEARCH_CLASSIC},
                        {" Selective \n", SEARCH_SELECTIVE},
                        {"CLASSIC", SEARCH_CLASSIC},
                        {"", -1},
                        {"classical", -1},
                        {"select", -1},
                        {"classic x", -1}};
  for (const Case& c : cases) {
    int style = -1;
    EXPECT_EQ(parseSearchStyle(c.text, &style), c.style >= 0) << c.text;
    if (c.style >= 0) {
      EXPECT_EQ(style, c.style) << c.text;
    }
  }
  EXPECT_STREQ(searchStyleName(SEARCH_CLASSIC), "classic");
  EXPECT_STREQ(searchStyleName(SEARCH_SELECTIVE), "selective");
}
