// The command loop through the real executable: replies, errors, force mode, take-backs, the log.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/engine_session.h"

namespace {

struct Session : EngineSession {
  Session() { EXPECT_TRUE(started); }
};

}  // namespace

TEST(CommandLoop, RepliesAndErrors) {
  Session s;
  EXPECT_EQ(
      s.say({"xboard", "protover 2"}),
      (Lines{"feature myname=\"Quillon 1.0 a\"  name=1 ping=1 analyze=1 setboard=1 variants=\"normal,fischerandom\" "
             "sigint=0 "
             "memory=1 smp=1 egt=\"gaviota\" exclude=1 nps=1",
             "feature option=\"Book File -file Quillon.bo2\"", "feature option=\"Book -check 1\"",
             "feature option=\"Draw Value -spin 0 -8000 8000\"", "feature option=\"Tablebase Cache -spin 1 1 64\"",
             "feature option=\"Resign -check 1\"", "feature option=\"Log -check 1\"",
             "feature option=\"MultiPV -spin 1 1 16\"", "feature option=\"Limit Strength -check 0\"",
             "feature option=\"Elo -spin 2330 1000 2330\"",
             "feature option=\"Evaluation -combo *network /// handwritten\"", "feature option=\"Eval File -file \"",
             "feature option=\"Search -combo classic /// *selective\"", "feature done=1"}));
  sendLine(s.e, "ping 12");
  std::string line;
  ASSERT_TRUE(readLine(s.e, line, 20000));
  EXPECT_EQ(line, "pong 12");
  EXPECT_EQ(s.say({"new game"}), Lines{"Error (unknown command): NEW GAME"});
  EXPECT_EQ(s.say({"level 40"}), Lines{"Error (command not legal)"});
  EXPECT_EQ(s.say({"level 40 5 0", "level 0 2:30 5", "time 0", "otim 100", "accepted ping", "reset", "name x"}),
            Lines{});
  EXPECT_EQ(s.say({"hello"}), Lines{"Error (unknown command): HELLO"});
  EXPECT_EQ(s.say({"undo"}), Lines{"Error (command not legal now): undo"});
  // Normal chess and Chess960 only.
  EXPECT_EQ(s.say({"variant normal", "variant  Normal ", "variant fischerandom", "variant normal"}), Lines{});
  EXPECT_EQ(s.say({"variant giveaway", "variant"}),
            (Lines{"Error (unsupported variant): variant giveaway", "Error (unsupported variant): variant"}));
}

TEST(CommandLoop, MovesInForceMode) {
  Session s;
  EXPECT_EQ(s.say({"new", "force", "f2f3", "e7e5", "g2g4", "d8h4"}), Lines{"0-1 {Black mates}"});
  EXPECT_EQ(s.say({"a2a3"}), Lines{"Illegal move: A2A3"});
  EXPECT_EQ(s.say({"new", "force", "d2d4", "e7e5", "d4e5", "e8e7", "e5e6", "e7f6", "e6e7", "f6g6", "e7e8"}),
            Lines{"Illegal move (promote?): E7E8"});
  EXPECT_EQ(s.say({"e7e8q"}), Lines{});
  EXPECT_EQ(s.say({"new", "force", "e2e4", "e2e4", "e1e2", "e7e5", "e8e7"}),
            (Lines{"Illegal move: E2E4", "Illegal move: E1E2", "Illegal move: E8E7"}));
  // A move into check.
  EXPECT_EQ(s.say({"new", "force", "e2e4", "f7f6", "d1h5", "e8f7"}), Lines{"Illegal move: E8F7"});
}

// variant fischerandom: set-ups are Chess960 until NEW; castling is read as O-O and as the king
// taking its rook, never as the king's squares alone, and sent as O-O.
TEST(CommandLoop, Chess960UntilNew) {
  Session s;
  s.say({"xboard", "protover 2"});
  const std::string start = "setboard 2rk3r/8/8/8/8/8/8/R5KR w HAhc - 0 1";
  EXPECT_EQ(s.say({"new", "variant fischerandom", "force", start}), Lines{});
  // White's king stays on g1 and its rook goes to f1; Black's king and rook trade squares.
  EXPECT_EQ(s.say({"O-O", "O-O-O", "h1h2", "f1f8", "d8f8"}), Lines{"Illegal move: H1H2"});
  EXPECT_EQ(s.say({"undo", "undo", "undo", "undo", "g1h1", "d8c8", "f1f8", "d8f8"}), Lines{});
  EXPECT_EQ(s.say({"setboard r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", "e1g1", "e1h1", "e8a8"}),
            Lines{"Illegal move: E1G1"});
  EXPECT_EQ(s.say({"setboard 2rk3r/8/8/8/8/8/8/R5KR w C - 0 1"}), Lines{"tellusererror Illegal position"});
  EXPECT_EQ(s.say({start, "exclude all", "include O-O", "sd 1"}), Lines{});
  EXPECT_EQ(s.sayAndAwaitMove({"go"}, 20000), "O-O");
  // NEW is standard chess again: the rooks' file letters are no castling field of it.
  EXPECT_EQ(s.say({"new", "force", start}), Lines{"tellusererror Illegal position"});
  EXPECT_EQ(s.say({"setboard r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", "e1g1", "e8h8"}), Lines{"Illegal move: E8H8"});
}

TEST(CommandLoop, RemoveAtPlyOneTakesTheMoveBack) {
  Session s;
  EXPECT_EQ(s.say({"new", "force", "e2e4", "remove"}), Lines{"Error (command not legal now): remove"});
  EXPECT_EQ(s.say({"e2e4", "e7e5", "undo", "e7e6", "remove", "remove"}),
            Lines{"Error (command not legal now): remove"});
  EXPECT_EQ(s.say({"e2e4"}), Lines{});
}

TEST(CommandLoop, LogFileLines) {
  Session s;
  s.say({"new", "force", "e2e4", "e7e5", "e9e5"});
  const std::string log = readFile(s.e.workDir + "/quillon.log");
  EXPECT_NE(log.find("[Event \"Computer chess game\"]\n[Date \""), std::string::npos) << log;
  EXPECT_NE(log.find("\n1.  e4 ({})\n1... e5 ({})\n"), std::string::npos) << log;
}

TEST(CommandLoop, BadInputNeverBreaksTheGame) {
  Session s;
  s.say({"new", "force"});
  const std::string l199(199, 'A'), l5000(5000, 'C');
  EXPECT_EQ(s.say({l199}), Lines{"Error (unknown command): " + l199});
  EXPECT_EQ(s.say({l5000}), Lines{"Error (unknown command): " + l5000});
  // Bytes outside printable ASCII are never echoed back: they show as '?'.
  EXPECT_EQ(s.say({"", "", "\x01\x02\xff\xfe", std::string("e2\0e4", 5), "\t"}),
            (Lines{"Error (unknown command): ", "Error (unknown command): ", "Error (unknown command): ????",
                   "Error (unknown command): E2 E4", "Error (unknown command): ?"}));
  sendRaw(s.e, std::string("\xc3\xa9\x80 e2e4\r\n", 10));
  EXPECT_EQ(s.say({}), Lines{"Error (unknown command): ??? E2E4?"});
  EXPECT_EQ(s.say({"variant \x1b[2Jx", "setboard \x07", "option Log=\x1b"}),
            (Lines{"Error (unsupported variant): variant ?[2Jx", "tellusererror Illegal position",
                   "Error (bad option value): option Log=?"}));
  s.say({"new", "force"});
  EXPECT_EQ(s.say({"e2e4", "e7e5"}), Lines{});
  EXPECT_EQ(closeAndWait(s.e), 0);
}

TEST(CommandLoop, EndOfInputQuits) {
  EngineProcess e;
  ASSERT_TRUE(startEngine(e, QUILLON_EXE, "quillon", {}, makeTempDir()));
  sendLine(e, "new");
  EXPECT_EQ(closeAndWait(e), 0);
  removeWorkDir(e);
  EngineProcess q;
  ASSERT_TRUE(startEngine(q));
  EXPECT_EQ(finishEngine(q), 0);
  removeWorkDir(q);
}
