// Full games through the real executable: two engine processes play each other,
// each checking the other's moves; the time control is kept over a long game;
// and the stop handshake survives commands in quick random order.
#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <random>
#include <string>
#include <thread>

#include "support/engine_process.h"

namespace {

bool isResultLine(const std::string& line) {
  return line.rfind("1-0", 0) == 0 || line.rfind("0-1", 0) == 0 || line.rfind("1/2-1/2", 0) == 0;
}

// Reads the mover's reply: "move X" (result in `move`), a resign or a result line.
enum Reply { REPLY_MOVE, REPLY_RESIGN, REPLY_RESULT, REPLY_NONE };

Reply readReply(EngineProcess& e, std::string& move, std::string& line) {
  while (readLine(e, line, 60000)) {
    if (line.rfind("move ", 0) == 0) {
      move = line.substr(5);
      return REPLY_MOVE;
    }
    if (line == "resign") return REPLY_RESIGN;
    if (isResultLine(line)) return REPLY_RESULT;
    if (line.rfind("Illegal move", 0) == 0 || line.rfind("Error", 0) == 0) return REPLY_NONE;
  }
  return REPLY_NONE;
}

TEST(Protocol, TwoEnginesPlayFullGames) {
  constexpr int PLY_LIMIT = 140;
  for (int game = 0; game < 2; ++game) {
    EngineProcess engines[2];
    ASSERT_TRUE(startEngine(engines[0]));
    ASSERT_TRUE(startEngine(engines[1]));
    for (EngineProcess& e : engines) {
      sendLine(e, "xboard");
      sendLine(e, "protover 2");
      sendLine(e, "new");
      sendLine(e, "level 40 0:10 0");
      sendLine(e, "post");
      // The second game ponders: predicted replies, ponder hits and stops on the opponent's move.
      if (game == 1) sendLine(e, "hard");
    }
    // Clocks in centiseconds, kept by the test from the engines' own move times.
    int clock[2] = {1000, 1000};
    sendLine(engines[0], "time 1000");
    sendLine(engines[0], "otim 1000");
    sendLine(engines[0], "go");
    int mover = 0, plies = 0;
    bool over = false;
    std::string ending = "ply limit";
    while (!over && plies < PLY_LIMIT) {
      std::string move, line;
      const auto t0 = std::chrono::steady_clock::now();
      const Reply r = readReply(engines[mover], move, line);
      ASSERT_NE(r, REPLY_NONE) << "engine " << mover << " at ply " << plies << ": " << line << "\n"
                               << engines[mover].transcript;
      if (r != REPLY_MOVE) {
        ending = line;
        break;
      }
      ++plies;
      const int used = int(
          std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - t0).count() / 10);
      clock[mover] -= used;
      if (plies % 80 == 0) clock[0] += 1000, clock[1] += 1000;
      if (clock[mover] < 50) clock[mover] = 50;
      // The other engine checks the move against its own game record and replies.
      EngineProcess& other = engines[1 - mover];
      sendLine(other, "time " + std::to_string(clock[1 - mover]));
      sendLine(other, "otim " + std::to_string(clock[mover]));
      sendLine(other, move);
      // A mate, stalemate or draw claim by the mover is printed after its move line.
      std::string after;
      while (readLine(engines[mover], after, 50)) {
        if (isResultLine(after)) {
          over = true;
          ending = after;
        }
      }
      mover = 1 - mover;
    }
    printf("game %d: %d plies, %s\n", game + 1, plies, ending.c_str());
    // The game ends by the rules or by the ply limit; neither engine may hang or crash.
    EXPECT_GT(plies, 10);
    for (EngineProcess& e : engines) {
      sendLine(e, "ping 77");
      std::string line;
      EXPECT_TRUE(readUntil(e, "pong 77", line, 60000)) << e.transcript;
      EXPECT_EQ(finishEngine(e), 0);
      removeWorkDir(e);
    }
  }
}

// Under 'level 40 1 0' the engine plays both sides for 80 moves; each move's time is the
// wall time from go to its move, as a front end's clock counts it, and no side's clock runs out.
TEST(Protocol, KeepsWithinItsTimeOverALongGame) {
  EngineProcess e;
  ASSERT_TRUE(startEngine(e));
  sendLine(e, "xboard");
  sendLine(e, "new");
  sendLine(e, "level 40 1 0");
  int clock[2] = {6000, 6000};
  int side = 0, movesInControl[2] = {0, 0};
  for (int move = 0; move < 80; ++move) {
    sendLine(e, "time " + std::to_string(clock[side]));
    sendLine(e, "otim " + std::to_string(clock[1 - side]));
    const auto t0 = std::chrono::steady_clock::now();
    sendLine(e, "go");
    std::string reply, line;
    const Reply r = readReply(e, reply, line);
    const int used =
        int(std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - t0).count() / 10);
    ASSERT_NE(r, REPLY_NONE) << line << "\n" << e.transcript;
    // A mate or stalemate ends the game; draws by claim let it go on.
    auto endsGame = [](const std::string& text) {
      return isResultLine(text) &&
             (text.find("mates") != std::string::npos || text.find("Stalemate") != std::string::npos);
    };
    bool finished = r != REPLY_MOVE;
    if (r == REPLY_MOVE) {
      clock[side] -= used;
      ASSERT_GT(clock[side], 0) << "side " << side << " ran out at move " << move << "\n" << e.transcript;
      if (++movesInControl[side] == 40) {
        movesInControl[side] = 0;
        clock[side] += 6000;
      }
    }
    // A finished game restarts with full clocks.
    while (readLine(e, line, 30))
      if (endsGame(line)) finished = true;
    if (finished) {
      sendLine(e, "new");
      clock[0] = clock[1] = 6000;
      movesInControl[0] = movesInControl[1] = 0;
      side = 0;
    } else {
      side = 1 - side;
    }
  }
  EXPECT_EQ(finishEngine(e), 0);
  removeWorkDir(e);
}

// go, ?, moves, new, analyze, exit in quick random order; the engine must keep
// answering and end cleanly (the thread sanitizer build runs this too).
TEST(Protocol, StopHandshakeInRandomOrder) {
  static const char* const commands[] = {"go",   "?",     "new",  "analyze", "exit", "e2e4", "e7e5", "g1f3",
                                         "d7d5", "force", "undo", "post",    ".",    "hard", "easy", "remove"};
  std::mt19937 random(12345);
  // Four sessions on one thread, two on four.
  for (int session = 0; session < 6; ++session) {
    EngineProcess e;
    ASSERT_TRUE(startEngine(e));
    sendLine(e, "xboard");
    if (session >= 4) sendLine(e, "cores 4");
    sendLine(e, "new");
    sendLine(e, "level 0 0:30 0");
    sendLine(e, "time 3000");
    std::string line;
    const int count = 100 + int(random() % 200);
    for (int i = 0; i < count; ++i) {
      sendLine(e, commands[random() % (sizeof commands / sizeof *commands)]);
      std::this_thread::sleep_for(std::chrono::milliseconds(random() % 8));
      if (i % 50 == 49) {
        sendLine(e, "ping " + std::to_string(i));
        ASSERT_TRUE(readUntil(e, "pong " + std::to_string(i), line, 30000)) << e.transcript;
      }
    }
    // Quit arrives while a search may still run.
    sendLine(e, "go");
    EXPECT_EQ(finishEngine(e), 0) << e.transcript;
    removeWorkDir(e);
  }
}

// With four cores: a game with pondering on (the replies may or may not be the predicted
// ones), "?" in a long think, analysis with its status line, and quit during a search.
TEST(ParallelSearch, XboardGameWithFourCores) {
  EngineProcess e;
  ASSERT_TRUE(startEngine(e));
  for (const char* l :
       {"xboard", "protover 2", "cores 4", "hard", "new", "level 0 2 0", "time 12000", "otim 12000", "sd 6", "e2e4"})
    sendLine(e, l);
  std::string move, line;
  // White's replies stay legal whatever Black plays: nothing of Black's reaches f3 or c3 by then.
  for (const char* reply : {"g1f3", "b1c3", ""}) {
    ASSERT_EQ(readReply(e, move, line), REPLY_MOVE) << e.transcript;
    if (reply[0]) sendLine(e, reply);
  }
  sendLine(e, "ping 1");
  ASSERT_TRUE(readUntil(e, "pong 1", line, 30000)) << e.transcript;
  EXPECT_EQ(e.transcript.find("Illegal"), std::string::npos) << e.transcript;
  for (const char* l : {"force", "sd 40", "level 0 60 0", "time 360000", "go"}) sendLine(e, l);
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  sendLine(e, "?");
  EXPECT_TRUE(readUntil(e, "move ", line, 30000)) << e.transcript;
  for (const char* l : {"force", "post", "analyze"}) sendLine(e, l);
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  sendLine(e, ".");
  EXPECT_TRUE(readUntil(e, "stat01: ", line, 30000)) << e.transcript;
  sendLine(e, "exit");
  sendLine(e, "ping 2");
  EXPECT_TRUE(readUntil(e, "pong 2", line, 30000)) << e.transcript;
  sendLine(e, "analyze");
  EXPECT_EQ(finishEngine(e, 5000), 0) << "quit during the analysis";
  removeWorkDir(e);
}

// Starts a think with an hour on the clock and lets it run a moment.
void startLongThink(EngineProcess& e) {
  sendLine(e, "xboard");
  sendLine(e, "new");
  sendLine(e, "level 0 60 0");
  sendLine(e, "time 360000");
  sendLine(e, "go");
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
}

// A think ended by FORCE, NEW or UNDO prints no move; one ended by "?" does.
TEST(Protocol, OnlyQuestionMarkOrTimeEndAThinkWithAMove) {
  static const char* const silent[] = {"force", "new", "undo", "remove"};
  for (const char* command : silent) {
    EngineProcess e;
    ASSERT_TRUE(startEngine(e));
    startLongThink(e);
    sendLine(e, command);
    sendLine(e, "ping 3");
    std::string line;
    ASSERT_TRUE(readUntil(e, "pong 3", line, 30000)) << e.transcript;
    EXPECT_EQ(e.transcript.find("move "), std::string::npos) << command << "\n" << e.transcript;
    EXPECT_EQ(finishEngine(e), 0);
    removeWorkDir(e);
  }
  EngineProcess e;
  ASSERT_TRUE(startEngine(e));
  startLongThink(e);
  sendLine(e, "?");
  std::string line;
  EXPECT_TRUE(readUntil(e, "move ", line, 30000)) << e.transcript;
  EXPECT_EQ(finishEngine(e), 0);
  removeWorkDir(e);
}

// Writes a FEN's placement as a position file in the engine's directory: White's
// men after "b", Black's after "n", the side to move's section first.
void writePositionFile(const EngineProcess& e, const char* name, const char* fen, bool whiteToMove) {
  std::string white = "b\n", black = "n\n";
  int rank = 7, file = 0;
  for (const char* c = fen; *c && *c != ' '; ++c) {
    if (*c == '/') {
      --rank;
      file = 0;
    } else if (*c >= '1' && *c <= '8') {
      file += *c - '0';
    } else {
      static const char letters[] = "kqrbnp", french[] = "rdtfcp";
      const char lower = char(tolower(*c));
      const char* at = strchr(letters, lower);
      const std::string entry = std::string(1, french[at - letters]) + char('a' + file) + char('1' + rank) + "\n";
      (isupper(*c) ? white : black) += entry;
      ++file;
    }
  }
  FILE* f = fopen((e.workDir + "/" + name).c_str(), "w");
  ASSERT_NE(f, nullptr);
  fputs((whiteToMove ? white + black : black + white).c_str(), f);
  fclose(f);
}

// The log line of a mating move carries the mate's distance and the line.
TEST(Protocol, MatesAreLoggedWithTheirDistance) {
  struct Case {
    const char* fen;
    bool whiteToMove;
    const char* move;
    const char* annotation;
  };
  const Case cases[] = {
      {"6k1/5ppp/8/8/8/8/5PPP/3R2K1", true, "d1d8", "({+MAT1 d1d8 })"},
      {"r1bq2rk/pp3pbp/2p1p1pQ/7P/3P4/2PB1N2/PP3PPR/2KR4", true, "h6h7", "({+MAT2 h6h7 h8h7 h5g6 "},
      {"5k2/6pp/p1qN4/1p1p4/3P4/2PKP2Q/PP3r2/3R4", false, "c6c4", "({+MAT2 c6c4 "},
  };
  for (const char* style : {"classic", "selective"})
    for (const Case& c : cases) {
      SCOPED_TRACE(style);
      EngineProcess e;
      ASSERT_TRUE(startEngine(e));
      writePositionFile(e, "MATE.POS", c.fen, c.whiteToMove);
      sendLine(e, "xboard");
      sendLine(e, std::string("option Search=") + style);
      sendLine(e, "new");
      sendLine(e, "level 40 5 0");
      sendLine(e, "time 30000");
      sendLine(e, "position MATE.POS");
      sendLine(e, "go");
      std::string line;
      ASSERT_TRUE(readUntil(e, "move ", line, 60000)) << e.transcript;
      EXPECT_EQ(line, std::string("move ") + c.move);
      sendLine(e, "ping 2");
      ASSERT_TRUE(readUntil(e, "pong 2", line, 10000));
      EXPECT_EQ(finishEngine(e), 0);
      const std::string log = engineFile(e, "quillon.log");
      EXPECT_NE(log.find(c.annotation), std::string::npos) << log;
      unlink((e.workDir + "/MATE.POS").c_str());
      removeWorkDir(e);
    }
}

// Without a book the first GO on the start position searches and answers a legal
// move; the log holds the move with its score and variation, which starts with it.
TEST(Protocol, FirstGoAnswersALegalMoveAndLogsItsLine) {
  EngineProcess e;
  ASSERT_TRUE(startEngine(e));
  sendLine(e, "xboard");
  sendLine(e, "new");
  sendLine(e, "level 40 0:10 0");
  sendLine(e, "post");
  sendLine(e, "time 1000");
  sendLine(e, "go");
  std::string line, move;
  ASSERT_TRUE(readUntil(e, "move ", line, 30000)) << e.transcript;
  move = line.substr(5);
  static const char* const firstMoves[] = {"a2a3", "a2a4", "b2b3", "b2b4", "c2c3", "c2c4", "d2d3",
                                           "d2d4", "e2e3", "e2e4", "f2f3", "f2f4", "g2g3", "g2g4",
                                           "h2h3", "h2h4", "b1a3", "b1c3", "g1f3", "g1h3"};
  bool legal = false;
  for (const char* m : firstMoves) legal = legal || move == m;
  EXPECT_TRUE(legal) << move;
  // Thinking lines came before the move: depth, score, time, nodes and the line.
  EXPECT_NE(e.transcript.find("\n1 "), std::string::npos) << e.transcript;
  sendLine(e, "ping 1");
  ASSERT_TRUE(readUntil(e, "pong 1", line, 10000));
  EXPECT_EQ(finishEngine(e), 0);
  const std::string log = engineFile(e, "quillon.log");
  const size_t at = log.find("1.  ");
  ASSERT_NE(at, std::string::npos) << log;
  const std::string entry = log.substr(at, log.find('\n', at) - at);
  EXPECT_TRUE(entry.find("({+") != std::string::npos || entry.find("({-") != std::string::npos) << entry;
  EXPECT_NE(entry.find(" " + move + " "), std::string::npos) << entry;
  removeWorkDir(e);
}

}  // namespace
