// The settings an xboard front end shows in its dialog: announced after protover, set with
// option NAME=VALUE, a bad value refused with an error line and the setting kept.
#include <gtest/gtest.h>

#include <string>

#include "support/engine_session.h"

namespace {

// Sends protover anew on each call, so the answer shows the values in force at that moment. Other
// feature lines are dropped by prefix and the order is kept, since the tests compare whole lists
// and take the first entry by index.
Lines optionFeatures(EngineSession& s) {
  Lines out;
  for (const std::string& l : s.say({"protover 2"}))
    if (l.rfind("feature option=", 0) == 0) out.push_back(l);
  return out;
}

}  // namespace

TEST(XboardOptions, AnnouncedSetAndRefused) {
  EngineSession s;
  ASSERT_TRUE(s.started);
  s.say({"xboard"});
  EXPECT_EQ(optionFeatures(s), (Lines{
                                   "feature option=\"Book File -file Quillon.bo2\"",
                                   "feature option=\"Book -check 1\"",
                                   "feature option=\"Draw Value -spin 0 -8000 8000\"",
                                   "feature option=\"Tablebase Cache -spin 1 1 64\"",
                                   "feature option=\"Resign -check 1\"",
                                   "feature option=\"Log -check 1\"",
                                   "feature option=\"MultiPV -spin 1 1 16\"",
                                   "feature option=\"Limit Strength -check 0\"",
                                   "feature option=\"Elo -spin 2330 1000 2330\"",
                                   "feature option=\"Evaluation -combo *network /// handwritten\"",
                                   "feature option=\"Eval File -file \"",
                                   "feature option=\"Search -combo classic /// *selective\"",
                               }));
  EXPECT_EQ(
      s.say({"option Book File=/books/my book.bin", "option Book=0", "option Draw Value=-25",
             "option Tablebase Cache=8", "option Resign=0", "option Log=0", "option MultiPV=3", "option Search=classic",
             "option Limit Strength=1", "option Elo=1500", "option Evaluation=handwritten"}),
      Lines{});
  const Lines set = {
      "feature option=\"Book File -file /books/my book.bin\"",
      "feature option=\"Book -check 0\"",
      "feature option=\"Draw Value -spin -25 -8000 8000\"",
      "feature option=\"Tablebase Cache -spin 8 1 64\"",
      "feature option=\"Resign -check 0\"",
      "feature option=\"Log -check 0\"",
      "feature option=\"MultiPV -spin 3 1 16\"",
      "feature option=\"Limit Strength -check 1\"",
      "feature option=\"Elo -spin 1500 1000 2330\"",
      "feature option=\"Evaluation -combo network /// *handwritten\"",
      "feature option=\"Eval File -file \"",
      "feature option=\"Search -combo *classic /// selective\"",
  };
  EXPECT_EQ(optionFeatures(s), set);
  const Lines bad = {"option Book=2",         "option Draw Value=8001",
                     "option Draw Value=1.5", "option Tablebase Cache=-1",
                     "option Resign=yes",     "option Log=",
                     "option MultiPV=17",     "option Limit Strength=2",
                     "option Elo=999",        "option Elo=2331",
                     "option Elo=strong",     "option Evaluation=fast"};
  Lines errors;
  for (const std::string& b : bad) errors.push_back("Error (bad option value): " + b);
  EXPECT_EQ(s.say(bad), errors);
  EXPECT_EQ(optionFeatures(s), set) << "a refused value keeps the setting";
  // An empty book name is the default book.
  EXPECT_EQ(s.say({"option Book File="}), Lines{});
  EXPECT_EQ(optionFeatures(s)[0], "feature option=\"Book File -file Quillon.bo2\"");
}

TEST(XboardOptions, BookFileAndLogTakeEffect) {
  TempDir dir;
  dir.copyFixture("polyglot/make_book_games.bin", "book.bin");
  EngineSession s(dir.path);
  ASSERT_TRUE(s.started);
  const std::string move =
      s.sayAndAwaitMove({"xboard", "protover 2", "option Book File=book.bin", "new", "sd 2", "go"}, 60000);
  EXPECT_TRUE(move == "e2e4" || move == "a2a4") << move;
  s.say({"option Log=0"});
  const std::string before = engineFile(s.e, "quillon.log");
  EXPECT_NE(s.sayAndAwaitMove({"new", "go"}, 60000), "");
  s.say({"force"});
  EXPECT_EQ(engineFile(s.e, "quillon.log"), before) << "nothing written while the log is off";
}
