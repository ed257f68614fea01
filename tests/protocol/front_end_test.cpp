// What front ends do to the engine as users drive them: side switches while it ponders, EASY,
// SETBOARD, fast clocks, draw claims, and the commands answered quietly.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "game/time_control.h"
#include "protocol/book_line.h"
#include "support/engine_session.h"

namespace {

using Clock = std::chrono::steady_clock;
// A reply on a clock of a few seconds comes within this even on a busy machine.
constexpr long long LOOSE_REPLY_MS = 5000;

struct Session : EngineSession {
  Session() { EXPECT_TRUE(started); }
  // Plays openings until the engine, having replied, ponders (its counters move): a think
  // whose line holds no reply has nothing to ponder on. False when none made it ponder.
  bool ponderAfterAnOpening() {
    say({"xboard", "protover 2", "hard"});
    for (const char* opening : {"e2e4", "d2d4", "g1f3", "c2c4"}) {
      say({"new", "level 0 1 0", "time 6000", "otim 6000"});
      sendLine(e, opening);
      if (awaitMove(20000).empty()) return false;
      const long long first = statusNodes();
      for (int poll = 0; poll < 10; ++poll) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        if (statusNodes() != first) return true;  // a new search: the ponder
      }
    }
    return false;
  }
  // The node count of a status line ("stat01: time nodes depth ...").
  long long statusNodes() {
    const Lines lines = say({"."});
    for (const std::string& l : lines) {
      if (l.rfind("stat01:", 0) != 0) continue;
      std::istringstream in(l.substr(7));
      long long time = 0, nodes = -1;
      in >> time >> nodes;
      return nodes;
    }
    return -1;
  }
};

long long msSince(Clock::time_point t0) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - t0).count();
}

bool hasMoveLine(const Lines& lines) {
  for (const std::string& l : lines)
    if (l.rfind("move ", 0) == 0) return true;
  return false;
}

}  // namespace

// xboard's Machine White / Machine Black while the engine ponders: white/black, time, otim, go.
TEST(FrontEnd, GoWhilePonderingStartsARealThink) {
  for (const char* side : {"white", "black"}) {
    Session s;
    ASSERT_TRUE(s.ponderAfterAnOpening()) << s.e.transcript;
    const auto t0 = Clock::now();
    EXPECT_NE(s.sayAndAwaitMove({side, "time 300", "otim 300", "go"}, 20000), "") << side << "\n" << s.e.transcript;
    EXPECT_LT(msSince(t0), LOOSE_REPLY_MS) << "a real think on a 3 s clock, not the ponder going on";
  }
}

// EASY ends a running ponder: the search's counters stand still afterwards.
TEST(FrontEnd, EasyEndsThePonder) {
  Session s;
  ASSERT_TRUE(s.ponderAfterAnOpening()) << s.e.transcript;
  s.say({"easy"});
  const long long stopped = s.statusNodes();
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  EXPECT_EQ(s.statusNodes(), stopped);
}

// The five standard perft positions: castling and en-passant rights come with the FEN.
TEST(FrontEnd, SetboardSetsUpAndKeepsRights) {
  const char* fens[] = {
      "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
      "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
      "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1",
      "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1",
      "rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ - 1 8",
  };
  Session s;
  s.say({"xboard", "protover 2", "post"});
  for (const char* fen : fens) {
    EXPECT_EQ(s.say({"new", "force", std::string("setboard ") + fen, "level 0 0:10 0", "time 1000"}), Lines{});
    sendLine(s.e, "go");
    EXPECT_NE(s.awaitMove(20000), "") << fen << "\n" << s.e.transcript;
  }
  // Castling on both wings and an en-passant capture are legal straight after the set-up.
  EXPECT_EQ(s.say({"new", "force", "setboard r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", "e1c1", "e8g8"}), Lines{});
  EXPECT_EQ(s.say({"setboard rnbqkbnr/ppp1p1pp/8/3pPp2/8/8/PPPP1PPP/RNBQKBNR w KQkq f6 0 3", "e5f6"}), Lines{});
  // Rights the FEN does not list are gone, even with king and rooks at home.
  EXPECT_EQ(s.say({"setboard r3k2r/8/8/8/8/8/8/R3K2R w Kq - 0 1", "e1c1", "e1g1", "e8g8", "e8c8"}),
            (Lines{"Illegal move: E1C1", "Illegal move: E8G8"}));
  EXPECT_EQ(s.say({"setboard r3k2r/8/8/8/8/8/8/R3K2R b - - 0 1", "e8c8", "e8g8"}),
            (Lines{"Illegal move: E8C8", "Illegal move: E8G8"}));
  EXPECT_EQ(s.say({"setboard rnbqkbnr/ppp1p1pp/8/3pPp2/8/8/PPPP1PPP/RNBQKBNR w KQkq - 0 3", "e5f6"}),
            Lines{"Illegal move: E5F6"});
  // A bad FEN: no move is accepted and GO is refused until a valid set-up.
  EXPECT_EQ(s.say({"setboard rnbqkbnr/pppppppp/9/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", "e2e4"}),
            (Lines{"tellusererror Illegal position", "Illegal move: E2E4"}));
  sendLine(s.e, "go");
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  EXPECT_EQ(s.say({}), Lines{"Error (illegal position): go"});
  EXPECT_EQ(s.say({"setboard 4k3/8/8/8/8/8/8/4K2R w K - 0 1", "e1g1"}), Lines{});
}

// The budget the engine's time control sets for its first move on `level` ("level 0 0:02 0")
// with `clockMs` on its clock, worked out by the same functions in this process.
TimeBudget firstMoveBudget(const char* level, int clockMs) {
  const int moves = timeControl.movesPerControl;
  const int64_t base = timeControl.baseMs;
  const int increment = timeControl.incrementMs, clock = timeControl.ownClockMs;
  parseLevel(level + strlen("level"));
  timeControl.ownClockMs.store(clockMs);
  const TimeBudget budget = timeBudget(-1);
  timeControl.movesPerControl.store(moves);
  timeControl.baseMs.store(base);
  timeControl.incrementMs.store(increment);
  timeControl.ownClockMs.store(clock);
  return budget;
}

// Slack between the engine's hard limit and the time of its last thinking line: a busy machine
// may hold the search thread between its clock polls.
constexpr long long REPORT_SLACK_MS = 1000;
// A search that stops at its first clock polls has visited no more nodes than this.
constexpr long long FIRST_POLLS_NODES = 20000;

// Fast clocks: what the engine decides, not how fast this machine is. Its thinking lines show
// that it stops at the hard limit its time control sets (a limit that leaves the pipe margin on
// the clock), and on a clock inside that margin it moves at once. The only wall-clock bound is
// loose; the reply latency itself is a figure of quillon-latency.
TEST(FrontEnd, RepliesBeforeShortClocksRunOut) {
  const char* levels[] = {"level 0 0:02 0.02", "level 0 0:02 0", "level 40 0:02 0"};
  const int clocksMs[] = {50, 300, 2000};
  Session s;
  s.say({"xboard", "protover 2", "post"});
  for (const char* level : levels) {
    for (int clockMs : clocksMs) {
      const TimeBudget budget = firstMoveBudget(level, clockMs);
      EXPECT_LE(budget.maxMs, clockMs > CLOCK_MARGIN_MS ? clockMs - CLOCK_MARGIN_MS : MIN_THINK_MS) << level;
      s.say({"new", level, "time " + std::to_string(clockMs / 10), "otim 1000"});
      const auto t0 = Clock::now();
      sendLine(s.e, "go");
      std::string line;
      while (readLine(s.e, line, 20000) && line.rfind("move ", 0) != 0) {
        std::istringstream in(line);
        long long depth = 0, score = 0, centiseconds = 0, nodes = 0;
        ASSERT_TRUE(in >> depth >> score >> centiseconds >> nodes) << line;
        EXPECT_LE(centiseconds * 10, budget.maxMs + REPORT_SLACK_MS) << level << " " << clockMs << ": " << line;
        if (clockMs <= CLOCK_MARGIN_MS) {
          EXPECT_LT(nodes, FIRST_POLLS_NODES) << level << ": " << line;
        }
      }
      EXPECT_EQ(line.rfind("move ", 0), 0u) << level << " " << clockMs << "\n" << s.e.transcript;
      EXPECT_LT(msSince(t0), LOOSE_REPLY_MS) << level << " " << clockMs;
    }
  }
}

// Book replies on a 1 s + 0.01 s clock: each pauses no longer than a searched move would take,
// so the whole line is out well inside the clock (the pause itself is the time control's test).
TEST(FrontEnd, BookRepliesOnAShortClockKeepTheClock) {
  Session s;
  std::ofstream(s.e.workDir + "/" + BOOK_FILE_NAME, std::ios::binary) << bookLineBytes();
  s.say({"xboard", "protover 2", "new", "level 0 0:01 0.01"});
  long long spent = 0;
  for (size_t ply = 0; ply < bookLine().size(); ply += 2) {
    s.say({"time 100", "otim 100"});
    const auto t0 = Clock::now();
    sendLine(s.e, ply == 0 ? "go" : bookLine()[ply - 1]);
    EXPECT_EQ(s.awaitMove(5000), bookLine()[ply]) << s.e.transcript;
    spent += msSince(t0);
  }
  EXPECT_LT(spent, BOOK_LINE_BOUND_MS) << "six book replies on a one-second clock";
}

// A front end that lets the engine play both sides sends GO as soon as it reads a move.
TEST(FrontEnd, GoRightAfterAMovePlaysTheOtherSide) {
  Session s;
  s.say({"xboard", "protover 2", "new", "level 0 0:05 0", "time 500", "otim 500"});
  for (int ply = 0; ply < 12; ++ply) {
    sendLine(s.e, "go");
    ASSERT_NE(s.awaitMove(5000), "") << "ply " << ply << "\n" << s.e.transcript;
  }
}

// A draw by the opponent's move ends the game: the claim is printed, and no move follows.
TEST(FrontEnd, NoMoveAfterADrawByTheOpponentsMove) {
  Session s;
  s.say({"xboard", "protover 2", "new", "level 0 0:10 0", "time 1000", "setboard k7/8/8/8/8/8/1n6/K7 w - - 0 1"});
  EXPECT_EQ(s.say({"a1b2"}), Lines{"1/2-1/2 {Insufficient material}"});
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  EXPECT_FALSE(hasMoveLine(s.say({})));
}

// Commands every front end sends are answered as the protocol defines, or quietly.
TEST(FrontEnd, ProtocolCommandsAreAnsweredQuietly) {
  Session s;
  const Lines features = s.say({"xboard", "protover 2"});
  ASSERT_FALSE(features.empty());
  EXPECT_EQ(features.back(), "feature done=1");
  EXPECT_EQ(s.say({"new", "random", "computer", "hint", "bk", "draw", "rating 2000 1800", "ics -", "memory 64", "sd 4",
                   "st 1", "accepted setboard", "rejected usermove", "egtpath gaviota /tmp", "egtpath nalimov /tmp",
                   "cores 2"}),
            Lines{});
  // SD limits the depth: with a thinking line per iteration none reaches beyond 4.
  sendLine(s.e, "post");
  sendLine(s.e, "go");
  std::string line;
  Lines thinking;
  while (readLine(s.e, line, 20000) && line.rfind("move ", 0) != 0) thinking.push_back(line);
  ASSERT_EQ(line.rfind("move ", 0), 0u) << s.e.transcript;
  for (const std::string& l : thinking) EXPECT_LE(std::stoi(l), 4) << l;
  EXPECT_EQ(s.say({"new game"}), Lines{"Error (unknown command): NEW GAME"});
}

namespace {

// The thinking lines of one think from GO to its move, the move last.
Lines thinkUntilMove(Session& s) {
  Lines seen;
  sendLine(s.e, "go");
  std::string line;
  while (readLine(s.e, line, 20000)) {
    seen.push_back(line);
    if (line.rfind("move ", 0) == 0) break;
  }
  return seen;
}

// The nodes of a thinking line; -1 for another line.
long long thinkingNodes(const std::string& line) {
  std::istringstream in(line);
  long long depth = 0, score = 0, centiseconds = 0, nodes = -1;
  if (!(in >> depth >> score >> centiseconds >> nodes)) return -1;
  return nodes;
}

// A thinking line without its time field (the third).
std::string withoutTime(const std::string& line) {
  std::istringstream in(line);
  std::string word, out;
  for (int i = 0; in >> word; ++i)
    if (i != 2) out += word + " ";
  return out;
}

}  // namespace

// NPS: the clock counts nodes searched over the rate, so ST and LEVEL set node budgets. At 100
// nodes a second ST 100 would take 100 s of wall time; counted in nodes it is 10,000 nodes, the
// same lines and move on every run. ST takes fractions of a second.
TEST(FrontEnd, NodeRateTurnsTheClockIntoANodeBudget) {
  struct Budget {
    Lines commands;
    long long nodes;
  };
  const Budget budgets[] = {
      {{"nps 100", "st 100"}, 10000},
      // As python-chess sends a node limit: not cut by the default control's clock (60 s, 60 nodes).
      {{"nps 1", "st 20000"}, 20000},
      {{"nps 1000", "st 0.5"}, 500},
      // 500,000 nodes + 5,000 a move: the first move's hard limit is 487 ms of it.
      {{"nps 50000", "level 0 0:10 0.1"}, 487 * 50},
  };
  for (const Budget& b : budgets) {
    Lines runs[2];
    for (Lines& run : runs) {
      Session s;
      Lines setUp = {"xboard", "protover 2", "new", "easy", "post"};
      setUp.insert(setUp.end(), b.commands.begin(), b.commands.end());
      for (const std::string& l : s.say(setUp)) EXPECT_EQ(l.rfind("feature ", 0), 0u) << l;
      run = thinkUntilMove(s);
      ASSERT_FALSE(run.empty());
      ASSERT_EQ(run.back().rfind("move ", 0), 0u) << b.commands[0] << "\n" << s.e.transcript;
      for (size_t i = 0; i + 1 < run.size(); ++i) {
        EXPECT_LE(thinkingNodes(run[i]), b.nodes + 64) << b.commands[0] << ": " << run[i];
      }
    }
    // The wall clock shows only in the lines' time field.
    for (Lines& run : runs)
      for (std::string& l : run) l = withoutTime(l);
    EXPECT_EQ(runs[0], runs[1]) << b.commands[0];
  }
  // A rate that is not positive is refused and the clock stays the wall clock.
  Session s;
  EXPECT_EQ(s.say({"xboard", "new", "nps 0", "nps -5"}),
            (Lines{"Error (bad node rate): nps 0", "Error (bad node rate): nps -5"}));
}
