// The option table against the manual page's lists (the UCI and xboard options, the
// configuration keys), and the table's entries complete enough for both protocols to show them.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <set>
#include <string>

#include "protocol/option_table.h"

namespace {

using Names = std::set<std::string>;

const std::string MANUAL = std::string(QUILLON_TEST_DATA) + "/../../doc/quillon.6";

// The names the page lists from the line `start` on, up to the first line starting with one
// of `ends`: each ".TP" item's ".B NAME" (quotes dropped), or with `keys` each ".BI "KEY = ""
// item's KEY.
Names manualList(const std::string& start, const char* const* ends, bool keys = false) {
  std::ifstream in(MANUAL);
  Names names;
  std::string line, previous;
  bool inside = false;
  while (std::getline(in, line)) {
    if (!inside) {
      inside = line == start;
      continue;
    }
    for (const char* const* e = ends; *e; ++e)
      if (line.rfind(*e, 0) == 0) return names;
    if (previous == ".TP" && !keys && line.rfind(".B ", 0) == 0) {
      std::string name = line.substr(3);
      if (name.size() > 1 && name.front() == '"') name = name.substr(1, name.size() - 2);
      names.insert(name);
    }
    if (previous == ".TP" && keys && line.rfind(".BI \"", 0) == 0) names.insert(line.substr(5, line.find(' ', 5) - 5));
    previous = line;
  }
  ADD_FAILURE() << start << " not found, or not ended, in " << MANUAL;
  return names;
}

constexpr const char* LIST_ENDS[] = {".PP", ".SS", ".SH", nullptr};
constexpr const char* SECTION_ENDS[] = {".SH", nullptr};

template <typename Field>
Names tableNames(Field field) {
  Names names;
  for (const EngineOption& o : engineOptions())
    if (o.*field) names.insert(o.*field);
  return names;
}

// The names of one set that the other lacks, for the failure message.
std::string missing(const Names& from, const Names& in) {
  std::string out;
  for (const std::string& n : from)
    if (!in.count(n)) out += " [" + n + "]";
  return out.empty() ? " none" : out;
}

}  // namespace

TEST(OptionTable, MatchesTheManualPage) {
  struct Case {
    const char* what;
    Names table, page;
  } cases[] = {
      {"UCI options", tableNames(&EngineOption::uciName), manualList(".SS UCI", LIST_ENDS)},
      {"xboard options", tableNames(&EngineOption::xboardName), manualList(".SS xboard", LIST_ENDS)},
      {"configuration keys", tableNames(&EngineOption::configKey), manualList(".SH CONFIGURATION", SECTION_ENDS, true)},
  };
  for (const Case& c : cases) {
    EXPECT_FALSE(c.page.empty()) << c.what;
    EXPECT_EQ(c.table, c.page) << c.what << ": in the table, not on the page:" << missing(c.table, c.page)
                               << "; on the page, not in the table:" << missing(c.page, c.table);
  }
}

// What each protocol needs of an entry: a name and a setter, the current value its type
// shows, a spin's value in its range, a combo's among its choices, each name found as itself,
// and xboard's places 1 to N each held once (a place skipped ends the announcements there).
TEST(OptionTable, EntriesAreCompleteForBothProtocols) {
  std::set<int> places;
  int xboardOptions = 0;
  for (const EngineOption& o : engineOptions()) {
    const std::string name = o.uciName ? o.uciName : o.xboardName ? o.xboardName : "";
    ASSERT_FALSE(name.empty());
    EXPECT_NE(o.set, nullptr) << name;
    for (const char* uci : {o.uciName, o.uciAlias}) EXPECT_EQ(uci ? findUciOption(uci) : &o, &o) << name;
    if (o.xboardName) {
      EXPECT_EQ(findXboardOption(o.xboardName, strlen(o.xboardName)), &o) << name;
      EXPECT_TRUE(places.insert(o.xboardPlace).second) << name << " shares its place " << o.xboardPlace;
      ++xboardOptions;
    }
    switch (o.type) {
      case OPTION_SPIN:
        ASSERT_NE(o.number, nullptr) << name;
        EXPECT_LE(o.min, o.number()) << name;
        EXPECT_GE(o.max, o.number()) << name;
        break;
      case OPTION_CHECK:
        ASSERT_NE(o.number, nullptr) << name;
        EXPECT_TRUE(o.number() == 0 || o.number() == 1) << name;
        break;
      case OPTION_COMBO: {
        ASSERT_NE(o.text, nullptr) << name;
        bool listed = false;
        for (const char* choice : o.choices) listed = listed || (choice && strcmp(choice, o.text()) == 0);
        EXPECT_TRUE(listed) << name << ": " << o.text() << " is none of its choices";
        break;
      }
      case OPTION_STRING:
      case OPTION_FILE:
      case OPTION_PATH: ASSERT_NE(o.text, nullptr) << name; break;
      case OPTION_BUTTON: break;
    }
  }
  ASSERT_FALSE(places.empty());
  EXPECT_EQ(*places.begin(), 1);
  EXPECT_EQ(*places.rbegin(), xboardOptions);
}
