// The search style as the configuration file, the command line and the xboard engine option
// set it (the UCI option is tested with the UCI front end); a bad value keeps the style in force.
#include <gtest/gtest.h>

#include <string>

#include "support/engine_session.h"

namespace {

const char CLASSIC_FEATURE[] = "feature option=\"Search -combo *classic /// selective\"";
const char SELECTIVE_FEATURE[] = "feature option=\"Search -combo classic /// *selective\"";

bool holds(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

bool hasLine(const Lines& lines, const std::string& line) {
  for (const std::string& l : lines)
    if (l == line) return true;
  return false;
}

}  // namespace

TEST(SearchOption, ConfigurationAndCommandLine) {
  struct Case {
    const char* config;  // quillon.cfg, "" for none
    std::vector<std::string> options;
    const char* feature;
    const char* error;  // expected on standard error, "" for nothing
  };
  const Case cases[] = {
      {"", {}, SELECTIVE_FEATURE, ""},
      {"SEARCH = classic ; the full-width search\n", {}, CLASSIC_FEATURE, ""},
      {"search=Selective\r\n", {}, SELECTIVE_FEATURE, ""},
      {"SEARCH = classic\nSEARCH = fast\n", {}, CLASSIC_FEATURE, "unknown search style ignored: fast\n"},
      {"SEARCH = classic\n", {"-Sselective"}, SELECTIVE_FEATURE, ""},
      {"", {"-Sclassic"}, CLASSIC_FEATURE, ""},
      {"", {"-Sclassic", "-S"}, CLASSIC_FEATURE, "unknown search style ignored: \n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.config) + (c.options.empty() ? "" : c.options[0]));
    TempDir dir;
    if (c.config[0]) dir.write("quillon.cfg", c.config);
    const RunResult r = runEngine(dir.path, c.options, "protover 2\nquit\n");
    EXPECT_EQ(r.status, 0);
    EXPECT_TRUE(holds(r.out, std::string(c.feature) + "\nfeature done=1\n")) << r.out;
    EXPECT_EQ(r.err, c.error);
  }
}

TEST(SearchOption, XboardOptionTable) {
  EngineSession s;
  ASSERT_TRUE(s.started);
  EXPECT_TRUE(hasLine(s.say({"xboard", "protover 2"}), SELECTIVE_FEATURE));
  EXPECT_EQ(s.say({"option Search=classic"}), Lines{});
  EXPECT_TRUE(hasLine(s.say({"protover 2"}), CLASSIC_FEATURE));
  EXPECT_EQ(s.say({"option Search=fast", "option Search", "option Depth=3", "option"}),
            (Lines{"Error (bad option value): option Search=fast", "Error (bad option value): option Search",
                   "Error (unknown option): option Depth=3", "Error (unknown option): option "}));
  EXPECT_TRUE(hasLine(s.say({"protover 2"}), CLASSIC_FEATURE));  // bad values changed nothing
  EXPECT_EQ(s.say({"option search = SELECTIVE "}), Lines{});
  EXPECT_TRUE(hasLine(s.say({"protover 2"}), SELECTIVE_FEATURE));
}
