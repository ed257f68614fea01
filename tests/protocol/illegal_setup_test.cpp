// Illegal set-ups through the real executable: refused with a message, and every request to
// think or analyse on them answered, until a good set-up or a new game.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "support/engine_session.h"

namespace {

struct Session : EngineSession {
  Session() {
    EXPECT_TRUE(started);
    say({"xboard", "protover 2", "post"});
  }
  // True once a thinking line of the given depth arrives: a search is running.
  bool thinks(int depth = 1) {
    std::string line;
    return readUntil(e, std::to_string(depth) + " ", line, replyMs);
  }
};

// The replies without the thinking lines of a running analysis.
Lines withoutThinking(const Lines& lines) {
  Lines rest;
  for (const std::string& l : lines)
    if (l.empty() || l[0] < '0' || l[0] > '9') rest.push_back(l);
  return rest;
}

const Lines illegalPosition{"tellusererror Illegal position"};
const char* const goodFen = "4k3/8/8/8/8/8/8/4K2R w - - 0 1";

}  // namespace

TEST(IllegalSetup, SetboardIsRefusedAndGoIsAnsweredUntilAGoodSetup) {
  const char* const bad[] = {
      "4k3/8/8/8/8/8/8/4K2r b - - 0 1",  // the side not to move in check
      "8/8/8/8/8/8/8/8 w - - 0 1",       // no kings
      "garbage",
      "P3k3/8/8/8/8/8/8/4K3 w - - 0 1",  // pawns on the first or last rank
      "pppppppp/4k3/8/8/8/8/4K3/PPPPPPPP w - - 0 1",
      "4k3/8/8/8/8/8/8/4K2R x - - 0 1",  // malformed fields after the board
      "4k3/8/8/8/8/8/8/4K2R w K e9 0 1",
      "4k3/8/8/8/8/8/8/4K2R w K - 0 1 more",
  };
  Session s;
  s.say({"sd 2"});
  for (const char* fen : bad) {
    SCOPED_TRACE(fen);
    EXPECT_EQ(s.say({std::string("setboard ") + fen}), illegalPosition);
    EXPECT_EQ(s.say({"go"}), Lines{"Error (illegal position): go"});
    EXPECT_EQ(s.say({"."}), Lines{"stat01: 0 0 0 0 0"});
    EXPECT_EQ(s.say({"e1e2"}), Lines{"Illegal move: E1E2"});
    // A good set-up plays again.
    EXPECT_EQ(s.say({std::string("setboard ") + goodFen}), Lines{});
    sendLine(s.e, "go");
    EXPECT_FALSE(s.awaitMove(s.replyMs).empty()) << s.e.transcript;
  }
  // So does a new game.
  EXPECT_EQ(s.say({"setboard garbage", "new"}), illegalPosition);
  sendLine(s.e, "go");
  EXPECT_FALSE(s.awaitMove(s.replyMs).empty()) << s.e.transcript;
}

TEST(IllegalSetup, AnalysisOfAnIllegalSetupAnswersAndResumesOnAGoodOne) {
  Session s;
  EXPECT_EQ(s.say({"setboard 4k3/8/8/8/8/8/8/4K2r b - - 0 1", "analyze", "."}),
            (Lines{"tellusererror Illegal position", "Error (illegal position): analyze", "stat01: 0 0 0 0 0"}));
  // The analysis starts on the next good position, from setboard or from new.
  sendLine(s.e, std::string("setboard ") + goodFen);
  EXPECT_TRUE(s.thinks()) << s.e.transcript;
  EXPECT_EQ(withoutThinking(s.say({"setboard P3k3/8/8/8/8/8/8/4K3 w - - 0 1", "."})),
            (Lines{illegalPosition[0], "stat01: 0 0 0 0 0"}));
  sendLine(s.e, "new");
  EXPECT_TRUE(s.thinks()) << s.e.transcript;
  s.say({"exit"});
}

TEST(IllegalSetup, EditModeRefusesPawnsOnTheBackRanks) {
  Session s;
  EXPECT_EQ(s.say({"edit", "#", "Ke1", "Pa8", "c", "Ke8", "."}), illegalPosition);
  EXPECT_EQ(s.say({"go"}), Lines{"Error (illegal position): go"});
  EXPECT_EQ(s.say({"edit", "Xa8", "."}), Lines{});
  sendLine(s.e, "go");
  EXPECT_FALSE(s.awaitMove(s.replyMs).empty()) << s.e.transcript;
}

// A root without a legal move: go, analyze and "." answer with the result line a mating or
// stalemating move would have brought, so a front end never waits for a move.
TEST(IllegalSetup, RootWithoutALegalMoveAnswersWithTheResult) {
  struct Case {
    const char* fen;
    const char* result;
  };
  const Case cases[] = {
      {"k7/1Q6/1K6/8/8/8/8/8 b - - 0 1", "1-0 {White mates}"},
      {"8/8/8/8/8/1k6/1q6/K7 w - - 0 1", "0-1 {Black mates}"},
      {"k7/8/1Q6/8/8/8/8/7K b - - 0 1", "1/2-1/2 {Stalemate}"},
  };
  Session s;
  for (const Case& c : cases) {
    EXPECT_EQ(s.say({std::string("setboard ") + c.fen, "go"}), Lines{c.result}) << c.fen;
    EXPECT_EQ(s.say({"analyze", "."}), (Lines{c.result, c.result})) << c.fen;
    s.say({"exit", "force"});
  }
}

// "." reports the running search alone, counting its legal root moves; with none running it
// names nothing.
TEST(IllegalSetup, StatusReportsOnlyTheRunningSearch) {
  Session s;
  s.say({"new", "easy", "sd 3", "go"});
  EXPECT_FALSE(s.awaitMove(s.replyMs).empty()) << s.e.transcript;
  EXPECT_EQ(s.say({"force", "."}), Lines{"stat01: 0 0 0 0 0"});
  // In check from the rook: three king moves of some twenty listed ones.
  s.say({"sd 40", "setboard r3k2r/ppp2ppp/8/8/4r3/8/PPP2PPP/R3K2R w KQkq - 0 1", "analyze"});
  ASSERT_TRUE(s.thinks(2)) << s.e.transcript;
  std::string status;
  for (const std::string& l : s.say({"."}))
    if (l.rfind("stat01: ", 0) == 0) status = l;
  std::istringstream in(status.substr(8));
  long long time = 0, nodes = 0, depth = 0, left = -1, count = -1;
  in >> time >> nodes >> depth >> left >> count;
  EXPECT_EQ(count, 3) << status;
  EXPECT_LT(left, 3) << status;
  s.say({"exit"});
}
