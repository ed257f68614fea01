// Strength levels through the real executable: the UCI and xboard options and the
// configuration key, a level's node budget and the lines it may play, and analysis and the
// clock untouched by a level.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <string>
#include <tuple>
#include <vector>

#include "protocol/thinking_lines.h"
#include "search/search_state.h"
#include "search/strength.h"

namespace {

constexpr const char* OPEN_GAME = "r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq - 2 3";
constexpr int WEAK_ELO = MIN_LEVEL_ELO;
constexpr int MIDDLE_ELO = 1600;
constexpr long long LOOSE_REPLY_MS = 5000;  // a move on a spent clock, even on a busy machine

std::string uciLimitLine(bool on) {
  return std::string("option name UCI_LimitStrength type check default ") + (on ? "true" : "false");
}
std::string uciEloLine(int elo) {
  return "option name UCI_Elo type spin default " + std::to_string(elo) + " min " + std::to_string(MIN_LEVEL_ELO) +
         " max " + std::to_string(MAX_LEVEL_ELO);
}

// The move played is the first of one of the last iteration's lines within the level's margin
// of the best (scores shown in centipawns, the margin in 1/400 pawn), and the search stayed
// within the level's nodes.
void expectNearBestLine(const std::vector<Thinking>& infos, const std::string& move, int elo,
                        const std::string& where) {
  const LevelPlan plan = levelPlan(elo);
  ASSERT_FALSE(infos.empty()) << where;
  const std::vector<Thinking> last = deepest(infos);
  EXPECT_EQ(int(last.size()), plan.lines) << where;
  EXPECT_LE(infos.back().nodes, plan.nodeBudget + NODE_LIMIT_POLL_NODES) << where;
  bool found = false;
  for (const Thinking& t : last) {
    if (t.first != move) continue;
    found = true;
    EXPECT_GE(t.score, last.front().score - plan.margin / 4 - 1) << where;
  }
  EXPECT_TRUE(found) << where << ": " << move;
}

}  // namespace

// The options are announced with their values; values off the scale are brought onto it, a
// bad check value is refused; the configuration's ELO key sets the level (0: full strength).
TEST(StrengthLevels, UciOptionsAndTheConfigurationKey) {
  UciSession s;
  EXPECT_TRUE(hasLine(s.handshake, uciLimitLine(false)));
  EXPECT_TRUE(hasLine(s.handshake, uciEloLine(MAX_LEVEL_ELO)));
  std::vector<Thinking> ignored;
  const struct {
    const char* command;
    const char* reply;  // "" for none
    bool limited;
    int elo;
  } cases[] = {
      {"setoption name UCI_Elo value 1500", "", false, 1500},
      {"setoption name UCI_Elo value 500", "", false, MIN_LEVEL_ELO},
      {"setoption name UCI_Elo value 99999", "", false, MAX_LEVEL_ELO},
      {"setoption name UCI_Elo value strong", "info string unknown option or value: UCI_Elo", false, MAX_LEVEL_ELO},
      {"setoption name UCI_LimitStrength value TRUE", "", true, MAX_LEVEL_ELO},
      {"setoption name UCI_LimitStrength value maybe", "info string unknown option or value: UCI_LimitStrength", true,
       MAX_LEVEL_ELO},
      {"setoption name UCI_LimitStrength value false", "", false, MAX_LEVEL_ELO},
  };
  for (const auto& c : cases) {
    sendLine(s.e, c.command);
    sendLine(s.e, "uci");
    Lines out;
    std::string line;
    while (readLine(s.e, line, s.replyMs) && line != "uciok") out.push_back(line);
    EXPECT_EQ(c.reply[0] != '\0', out.front() == c.reply) << c.command << ": " << out.front();
    EXPECT_TRUE(hasLine(out, uciLimitLine(c.limited))) << c.command;
    EXPECT_TRUE(hasLine(out, uciEloLine(c.elo))) << c.command;
  }
  for (const auto& [key, limited, elo] :
       {std::tuple{"ELO = 1200", true, 1200}, std::tuple{"elo=5000", true, MAX_LEVEL_ELO},
        std::tuple{"ELO = 0", false, MAX_LEVEL_ELO}}) {
    const std::string dir = makeTempDir();
    std::ofstream(dir + "/quillon.cfg") << key << "\n";
    EngineSession configured(dir);
    sendLine(configured.e, "uci");
    Lines out;
    std::string line;
    while (readLine(configured.e, line, configured.replyMs) && line != "uciok") out.push_back(line);
    EXPECT_TRUE(hasLine(out, uciLimitLine(limited))) << key;
    EXPECT_TRUE(hasLine(out, uciEloLine(elo))) << key;
  }
}

// A level searches its node budget whatever the clock or depth asked, shows its lines and
// plays one of the near-best; full strength reaches the depth asked, past the weakest budget.
// Analysis (go infinite) is never limited, and a spent clock is still answered at once.
TEST(StrengthLevels, AUciLevelPlaysANearBestLineWithinItsBudget) {
  UciSession s;
  int weakDepth = 0;
  for (int elo : {WEAK_ELO, MIDDLE_ELO}) {
    for (const char* go : {"go wtime 60000 btime 60000", "go depth 30"}) {
      const std::string where = std::to_string(elo) + " " + go;
      std::vector<Thinking> infos;
      const std::string move = s.search(
          {"setoption name UCI_LimitStrength value true", "setoption name UCI_Elo value " + std::to_string(elo),
           std::string("position fen ") + OPEN_GAME, go},
          infos);
      expectNearBestLine(infos, move, elo, where);
      if (elo == WEAK_ELO) weakDepth = infos.back().depth;
    }
  }
  std::vector<Thinking> full;
  s.search({"setoption name UCI_LimitStrength value false", std::string("position fen ") + OPEN_GAME, "go depth 7"},
           full);
  ASSERT_FALSE(full.empty());
  EXPECT_EQ(full.back().depth, 7);
  EXPECT_EQ(full.back().line, 0);
  EXPECT_LT(weakDepth, 7);
  EXPECT_GT(full.back().nodes, levelPlan(WEAK_ELO).nodeBudget);

  // Analysis at a level: one line, as many nodes as it takes.
  for (const char* line : {"setoption name UCI_LimitStrength value true", "setoption name UCI_Elo value 1000",
                           "position startpos", "go infinite"})
    sendLine(s.e, line);
  std::string line;
  Thinking t;
  while (readLine(s.e, line, s.replyMs))
    if (readUciInfo(line, t) && t.depth >= 8) break;
  std::vector<Thinking> analysis;
  EXPECT_FALSE(s.search({"stop"}, analysis).empty());
  EXPECT_EQ(t.line, 0);
  EXPECT_GT(t.nodes, levelPlan(WEAK_ELO).nodeBudget);

  // The top level on a clock of a tenth of a second answers at once.
  const auto t0 = std::chrono::steady_clock::now();
  std::vector<Thinking> quick;
  EXPECT_FALSE(s.search({"setoption name UCI_Elo value " + std::to_string(MAX_LEVEL_ELO), "position startpos",
                         "go wtime 100 btime 100"},
                        quick)
                   .empty());
  EXPECT_LT(std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - t0).count(),
            LOOSE_REPLY_MS);
}

// Under xboard the level is two options of the engine settings (announced and checked with the
// others); a game move at a level is one of its near-best lines.
TEST(StrengthLevels, XboardOptionsPlayALevel) {
  EngineSession s;
  ASSERT_TRUE(s.started);
  EXPECT_EQ(s.say({"xboard", "protover 2", "option Elo=1000", "option Limit Strength=1"}).back(), "feature done=1");

  for (const std::string& l :
       {std::string("setboard ") + OPEN_GAME, std::string("post"), std::string("level 0 5 0"), std::string("go")})
    sendLine(s.e, l);
  std::vector<Thinking> lines;
  std::string line, move;
  while (readLine(s.e, line, s.replyMs)) {
    if (startsWith(line, "move ")) {
      move = line.substr(5);
      break;
    }
    Thinking t;
    if (readXboardThinking(line, t)) lines.push_back(t);
  }
  expectNearBestLine(lines, move, WEAK_ELO, "xboard game move");
}
