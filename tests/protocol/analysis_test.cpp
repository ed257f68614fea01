// The analysis features through the real executable: several lines at once (UCI MultiPV and
// the xboard option), the root moves chosen by the user (UCI searchmoves, xboard exclude and
// include, in analysis and in play) and the mate search (UCI go mate).
#include <gtest/gtest.h>

#include <chrono>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "protocol/thinking_lines.h"

namespace {

// Positions with one known answer: White mates on the back rank; a mate in three for each side.
constexpr const char* BACK_RANK_MATE = "6k1/5ppp/8/8/8/8/5PPP/3R2K1 w - - 0 1";
constexpr const char* OPEN_GAME = "r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq - 2 3";

// Every iteration printed `k` lines ranked 1..k with distinct first moves, scores falling.
void expectRankedLines(const std::vector<Thinking>& infos, int k, const std::string& where) {
  ASSERT_EQ(infos.size() % size_t(k), 0u) << where;
  for (size_t i = 0; i < infos.size(); i += size_t(k)) {
    std::set<std::string> firsts;
    for (int r = 0; r < k; ++r) {
      const Thinking& t = infos[i + size_t(r)];
      EXPECT_EQ(t.depth, infos[i].depth) << where;
      EXPECT_EQ(t.line, r + 1) << where << " depth " << t.depth;
      if (r > 0) {
        EXPECT_LE(t.score, infos[i + size_t(r) - 1].score) << where << " depth " << t.depth;
      }
      firsts.insert(t.first);
    }
    EXPECT_EQ(firsts.size(), size_t(k)) << where << " depth " << infos[i].depth;
  }
}

}  // namespace

// MultiPV 1 is the ordinary search; 3 and 8 print that many lines at every depth, best first,
// with distinct first moves, and play the first; a root with fewer moves prints them all. In
// both search styles.
TEST(Analysis, UciMultiPVRanksTheBestLines) {
  UciSession s;
  EXPECT_TRUE(hasLine(s.handshake, "option name MultiPV type spin default 1 min 1 max 16"));
  struct Case {
    int k;
    const char* position;
    int lines;  // expected lines per depth
  };
  const Case cases[] = {{1, OPEN_GAME, 1}, {3, OPEN_GAME, 3}, {8, OPEN_GAME, 8}, {4, "k7/8/8/8/8/8/8/K7 w - - 0 1", 3}};
  for (const char* style : {"classic", "selective"}) {
    for (const Case& c : cases) {
      const std::string where = std::string(style) + " MultiPV " + std::to_string(c.k) + " " + c.position;
      std::vector<Thinking> infos;
      const std::string best = s.search(
          {"setoption name Search value " + std::string(style), "setoption name MultiPV value " + std::to_string(c.k),
           std::string("position fen ") + c.position, "go depth 5"},
          infos);
      ASSERT_FALSE(best.empty()) << where;
      ASSERT_FALSE(infos.empty()) << where;
      if (c.k == 1) {
        for (const Thinking& t : infos) EXPECT_EQ(t.line, 0) << where;
        EXPECT_EQ(best, infos.back().first) << where;
        continue;
      }
      expectRankedLines(infos, c.lines, where);
      const std::vector<Thinking> last = deepest(infos);
      EXPECT_EQ(last.front().depth, 5) << where;
      EXPECT_EQ(best, last.front().first) << where;
    }
  }
  // An analysis stopped in the middle of an iteration answers with the best line printed last.
  std::vector<Thinking> analysis;
  for (const char* line : {"setoption name MultiPV value 3", "position startpos", "go infinite"}) sendLine(s.e, line);
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  const std::string answer = s.search({"stop"}, analysis);
  ASSERT_GE(analysis.size(), 3u);
  EXPECT_EQ(deepest(analysis).size(), 3u);
  EXPECT_EQ(answer, deepest(analysis).front().first);
  // Out of range values are brought inside it.
  std::vector<Thinking> infos;
  s.search({"setoption name MultiPV value 99", "position startpos", "go depth 2"}, infos);
  EXPECT_EQ(deepest(infos).size(), 16u);
  infos.clear();
  s.search({"setoption name MultiPV value 0", "position startpos", "go depth 2"}, infos);
  ASSERT_FALSE(infos.empty());
  for (const Thinking& t : infos) EXPECT_EQ(t.line, 0);
}

// searchmoves: only the legal moves named are searched, for this go alone; with none of them
// legal every move is. A single chosen move is searched to the depth asked.
TEST(Analysis, UciSearchmovesLimitsTheRoot) {
  UciSession s;
  struct Case {
    std::string position;
    const char* go;
    std::set<std::string> allowed;  // empty: any move
    int depth;                      // deepest iteration expected
  };
  const Case cases[] = {
      {"position startpos", "go depth 4 searchmoves a2a3 h2h4 e2e5", {"a2a3", "h2h4"}, 4},
      {"position startpos", "go searchmoves g1h3 depth 3", {"g1h3"}, 3},
      {"position startpos", "go depth 3 searchmoves e2e5 e7e5", {}, 3},
      {"position startpos", "go depth 3", {}, 3},
      {std::string("position fen ") + BACK_RANK_MATE, "go depth 6 searchmoves g1f1", {"g1f1"}, 6},
      {"position fen 7k/P7/8/8/8/8/8/K7 w - - 0 1", "go depth 3 searchmoves a7a8n a7a8", {"a7a8n"}, 3},
  };
  for (const Case& c : cases) {
    const std::string where = c.position + " " + c.go;
    std::vector<Thinking> infos;
    const std::string best = s.search({c.position, c.go}, infos);
    ASSERT_FALSE(best.empty()) << where;
    ASSERT_FALSE(infos.empty()) << where;
    if (!c.allowed.empty()) {
      EXPECT_TRUE(c.allowed.count(best)) << where << ": " << best;
      for (const Thinking& t : infos) EXPECT_TRUE(c.allowed.count(t.first)) << where << ": " << t.first;
    }
    EXPECT_EQ(infos.back().depth, c.depth) << where;
  }
  // With the mate left out the rook's check is no mate; the next go searches every move again.
  std::vector<Thinking> infos;
  const std::string rook =
      s.search({std::string("position fen ") + BACK_RANK_MATE, "go depth 4 searchmoves d1d7 d1d2"}, infos);
  EXPECT_TRUE(rook == "d1d7" || rook == "d1d2") << rook;
  ASSERT_FALSE(infos.empty());
  EXPECT_LT(infos.back().score, 90000);
  infos.clear();
  EXPECT_EQ(s.search({"go depth 4"}, infos), "d1d8");
  // Several chosen moves make at most that many lines.
  infos.clear();
  s.search({"setoption name MultiPV value 5", "position startpos", "go depth 3 searchmoves e2e4 d2d4"}, infos);
  expectRankedLines(infos, 2, "MultiPV 5 over two moves");
}

// go mate 3 answers by itself with the mating move once the mate is proved, in both styles.
TEST(Analysis, UciGoMateFindsKnownMates) {
  struct Case {
    const char* fen;
    const char* best;
  };
  const Case cases[] = {
      {"r5rk/5p1p/5R2/4B3/8/8/7P/7K w - - 0 1", "f6a6"},
      {"2r3k1/p4p2/3Rp2p/1p2P1pK/8/1P4P1/P3Q2P/1q6 b - - 0 1", "b1g6"},
      {"r3k2r/ppp2Npp/1b5n/4p2b/2B1P2q/BQP2P2/P5PP/RN5K w kq - 1 0", "c4b5"},
      {BACK_RANK_MATE, "d1d8"},
  };
  UciSession s;
  for (const char* style : {"classic", "selective"}) {
    for (const Case& c : cases) {
      std::vector<Thinking> infos;
      const std::string best = s.search(
          {"setoption name Search value " + std::string(style), std::string("position fen ") + c.fen, "go mate 3"},
          infos, 30000);
      EXPECT_EQ(best, c.best) << style << " " << c.fen;
      ASSERT_FALSE(infos.empty()) << c.fen;
      EXPECT_GE(infos.back().score, 100000 - 3) << style << " " << c.fen;
    }
  }
}

namespace {

// An xboard thinking line shows a mate in N moves as 100000 + N.
constexpr long MATE_CENTIPAWNS = 100000;

// An xboard session in force mode with thinking lines on.
struct XboardSession : EngineSession {
  XboardSession() {
    EXPECT_TRUE(started);
    say({"xboard", "protover 2", "post", "force"});
  }
  // Analyses to `depth` after the commands, then leaves analysis: the thinking lines read.
  std::vector<Thinking> analyse(const Lines& commands, int depth) {
    Lines sent = commands;
    sent.push_back("sd " + std::to_string(depth));
    sent.push_back("analyze");
    for (const std::string& l : sent) sendLine(e, l);
    std::vector<Thinking> lines;
    std::string line;
    while (readLine(e, line, replyMs)) {
      Thinking t;
      if (!readXboardThinking(line, t)) continue;
      lines.push_back(t);
      // A mate found ends the analysis by itself.
      if (t.depth == depth || t.score > MATE_CENTIPAWNS) break;
    }
    // The iteration may print more lines before the search ends; exit waits for it.
    for (const std::string& l : say({"exit"})) {
      Thinking t;
      if (readXboardThinking(l, t)) lines.push_back(t);
    }
    return lines;
  }
};

}  // namespace

// Mate scores in xboard thinking lines: 100000 + N for a mate in N moves, -100000 - N for being
// mated in N, in either search style; and new takes back an sd depth limit.
TEST(Analysis, XboardMateScoresAndNewClearsTheDepthLimit) {
  struct Case {
    const char* fen;
    long score;
  };
  const Case cases[] = {
      {BACK_RANK_MATE, 100001},
      {"k7/8/2K5/8/8/8/8/7Q w - - 0 1", 100002},
      {"k7/8/1K6/8/8/8/8/7Q b - - 0 1", -100001},
  };
  for (const char* style : {"classic", "selective"}) {
    for (const Case& c : cases) {
      XboardSession s;
      s.say({std::string("option Search=") + style});
      const std::vector<Thinking> lines = s.analyse({std::string("setboard ") + c.fen}, 8);
      ASSERT_FALSE(lines.empty()) << c.fen;
      EXPECT_EQ(lines.back().score, c.score) << style << " " << c.fen << "\n" << s.e.transcript;
    }
  }
  // sd 1, then new: the analysis of the start position goes past depth 1.
  XboardSession s;
  s.say({"sd 1", "new", "force"});
  sendLine(s.e, "analyze");
  std::string line;
  Thinking t;
  while (readLine(s.e, line, s.replyMs) && !(readXboardThinking(line, t) && t.depth >= 3)) {
  }
  EXPECT_GE(t.depth, 3) << s.e.transcript;
  s.say({"exit"});
}

// exclude and include in analysis: the analysis starts again on the moves left; every move
// excluded leaves nothing to analyse; a move that is not legal is passed over in silence.
TEST(Analysis, XboardExcludeAndIncludeInAnalysis) {
  XboardSession s;
  EXPECT_NE(s.say({"protover 2"}).front().find(" exclude=1"), std::string::npos);
  EXPECT_EQ(s.say({std::string("setboard ") + BACK_RANK_MATE, "exclude e2e5", "include zz", "exclude d1d9"}), Lines{});
  std::vector<Thinking> lines = s.analyse({"exclude d1d8"}, 3);
  ASSERT_FALSE(lines.empty());
  for (const Thinking& t : lines) EXPECT_NE(t.first, "d1d8");
  // Nothing left: no line at all.
  Lines out = s.say({"exclude all", "analyze"});
  const Lines more = s.say({"exit"});
  out.insert(out.end(), more.begin(), more.end());
  EXPECT_EQ(out, Lines{});
  // Everything but what is included again; in analysis the search starts over at once.
  sendLine(s.e, "analyze");
  lines = s.analyse({"include g2g3", "include h2h4"}, 3);
  ASSERT_FALSE(lines.empty());
  for (const Thinking& t : lines) EXPECT_TRUE(t.first == "g2g3" || t.first == "h2h4") << t.first;
  // include all: the mate again.
  lines = s.analyse({"include all"}, 3);
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.back().first, "d1d8");
}

// exclude in play: the engine's move is one of those left in; with every move excluded it
// still moves; a change of position (a move, a take-back, a set-up) forgets the choice.
TEST(Analysis, XboardExcludeInPlay) {
  XboardSession s;
  struct Case {
    Lines commands;  // after the set-up, before go
    std::set<std::string> allowed;
  };
  const std::string setup = std::string("setboard ") + BACK_RANK_MATE;
  const Case cases[] = {
      {{"exclude d1d8"}, {}},
      {{"exclude all", "include g1f1"}, {"g1f1"}},
      {{"exclude all"}, {"d1d8"}},
      {{"exclude d1d8", "include all"}, {"d1d8"}},
      {{"exclude d1d8", "g1f1", "g8f8", "undo", "undo"}, {"d1d8"}},
      {{"exclude d1d8", setup}, {"d1d8"}},
  };
  for (const Case& c : cases) {
    // A minute a move, so that only the depth limit ends the think.
    Lines sent = {"force", setup, "level 0 10 0", "time 60000", "st 60", "sd 4"};
    sent.insert(sent.end(), c.commands.begin(), c.commands.end());
    s.say(sent);
    sendLine(s.e, "go");
    const std::string move = s.awaitMove(30000);
    ASSERT_FALSE(move.empty()) << c.commands.front();
    if (c.allowed.empty()) {
      EXPECT_NE(move, "d1d8") << c.commands.front();
    } else {
      EXPECT_TRUE(c.allowed.count(move)) << c.commands.front() << ": " << move;
    }
  }
}

// The xboard MultiPV option: announced with its value, stepped by the front end, and every
// depth of an analysis prints that many lines, best first, each with its own first move.
TEST(Analysis, XboardMultiPVOption) {
  XboardSession s;
  EXPECT_TRUE(hasLine(s.say({"protover 2"}), "feature option=\"MultiPV -spin 1 1 16\""));
  EXPECT_EQ(s.say({"option MultiPV=0", "option MultiPV=17", "option MultiPV=3x", "option MultiPV=3"}),
            (Lines{"Error (bad option value): option MultiPV=0", "Error (bad option value): option MultiPV=17",
                   "Error (bad option value): option MultiPV=3x"}));
  EXPECT_TRUE(hasLine(s.say({"protover 2"}), "feature option=\"MultiPV -spin 3 1 16\""));
  const std::vector<Thinking> lines = s.analyse({std::string("setboard ") + OPEN_GAME}, 4);
  ASSERT_EQ(lines.size(), 12u);
  for (size_t i = 0; i < lines.size(); i += 3) {
    const std::set<std::string> firsts = {lines[i].first, lines[i + 1].first, lines[i + 2].first};
    EXPECT_EQ(firsts.size(), 3u) << "depth " << lines[i].depth;
    EXPECT_EQ(lines[i + 2].depth, lines[i].depth);
    EXPECT_GE(lines[i].score, lines[i + 1].score);
    EXPECT_GE(lines[i + 1].score, lines[i + 2].score);
  }
}
