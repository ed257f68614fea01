// The evaluation and the network file as the configuration file, the command line, the UCI
// options and the xboard options set them: a missing, cut, damaged or wrong-shaped file is
// refused with its reason and the network in use stays.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "eval/nnue.h"
#include "support/engine_session.h"

namespace {

std::string builtInFile() {
  return std::string(reinterpret_cast<const char*>(nnue::defaultNetworkBytes()), nnue::defaultNetworkSize());
}

void putWord(std::string& file, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) file[at + i] = char(uint8_t(v >> (8 * i)));
}

// The built-in network with an output bias of eight pawns for the side to move: its scores
// stand far from the built-in one's.
std::string biasedFile() {
  constexpr int BIAS_CENTIPAWNS = 800;
  std::string file = builtInFile();
  putWord(file, file.size() - 4, uint32_t(BIAS_CENTIPAWNS * nnue::QA * nnue::QB / nnue::OUTPUT_SCALE));
  const size_t header = sizeof(nnue::NetworkHeader);
  putWord(file, offsetof(nnue::NetworkHeader, checksum),
          nnue::checksum(reinterpret_cast<const unsigned char*>(file.data()) + header, file.size() - header));
  return file;
}

// A working directory with a good other network and bad ones.
struct NetworkFiles : TempDir {
  NetworkFiles() {
    const std::string good = builtInFile();
    std::string flipped = good, version = good;
    flipped[good.size() / 3] ^= 0x04;
    putWord(version, offsetof(nnue::NetworkHeader, version), nnue::NETWORK_VERSION + 1);
    write("biased.nnue", biasedFile());
    write("cut.nnue", good.substr(0, good.size() / 2));
    write("flipped.nnue", flipped);
    write("version.nnue", version);
  }
};

bool holds(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

bool hasLine(const Lines& lines, const std::string& line) {
  for (const std::string& l : lines)
    if (l == line) return true;
  return false;
}

const char NETWORK_FEATURE[] = "feature option=\"Evaluation -combo *network /// handwritten\"";
const char HANDWRITTEN_FEATURE[] = "feature option=\"Evaluation -combo network /// *handwritten\"";

// A UCI session: "uci" answered, then lines answered up to "readyok".
struct UciSession : EngineSession {
  explicit UciSession(const std::string& dir) : EngineSession(dir) {
    EXPECT_TRUE(started);
    say({"uci"});
  }
  Lines say(const Lines& lines) {
    for (const std::string& l : lines) sendLine(e, l);
    sendLine(e, "isready");
    Lines out;
    std::string line;
    while (readLine(e, line, replyMs) && line != "readyok") out.push_back(line);
    return out;
  }
  // The score in centipawns of a one-ply search of a position outside the book.
  int oneplyScore() {
    sendLine(e, "position fen r1bqkb1r/pppp1ppp/2n2n2/4p3/2B1P3/5N2/PPPP1PPP/RNBQK2R w KQkq - 4 4");
    sendLine(e, "go depth 1");
    std::string line;
    int score = -99999;
    while (readLine(e, line, replyMs) && line.rfind("bestmove", 0) != 0) {
      const size_t at = line.find(" score cp ");
      if (at != std::string::npos) score = std::stoi(line.substr(at + 10));
    }
    return score;
  }
};

}  // namespace

TEST(NetworkOption, ConfigurationAndCommandLine) {
  struct Case {
    const char* config;  // quillon.cfg, "" for none
    std::vector<std::string> options;
    const char* evaluationFeature;
    const char* fileFeature;
    const char* error;  // expected on standard error
  };
  const Case cases[] = {
      {"", {}, NETWORK_FEATURE, "Eval File -file \"", ""},
      {"EVALUATION = handwritten ; by hand\n", {}, HANDWRITTEN_FEATURE, "Eval File -file \"", ""},
      {"EVALUATION = handwritten\nEVALUATION = fast\n",
       {},
       HANDWRITTEN_FEATURE,
       "Eval File -file \"",
       "unknown evaluation ignored: fast\n"},
      {"EVALFILE = biased.nnue ; eight pawns\n", {}, NETWORK_FEATURE, "Eval File -file biased.nnue\"", ""},
      {"EVALFILE = biased.nnue\nEVALFILE = cut.nnue\n",
       {},
       NETWORK_FEATURE,
       "Eval File -file biased.nnue\"",
       "network file refused (file too short): cut.nnue\n"},
      {"EVALFILE = biased.nnue\n",
       {"-nversion.nnue"},
       NETWORK_FEATURE,
       "Eval File -file biased.nnue\"",
       "network file refused (unknown network version): version.nnue\n"},
      {"",
       {"-nmissing.nnue", "-nbiased.nnue"},
       NETWORK_FEATURE,
       "Eval File -file biased.nnue\"",
       "network file refused (cannot open the file): missing.nnue\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.config) + (c.options.empty() ? "" : c.options[0]));
    NetworkFiles dir;
    if (c.config[0]) dir.write("quillon.cfg", c.config);
    const RunResult r = runEngine(dir.path, c.options, "protover 2\nquit\n");
    EXPECT_EQ(r.status, 0);
    EXPECT_TRUE(holds(r.out, c.evaluationFeature)) << r.out;
    EXPECT_TRUE(holds(r.out, c.fileFeature)) << r.out;
    EXPECT_EQ(r.err, c.error);
  }
}

TEST(NetworkOption, UciRefusesABadFileAndKeepsTheNetworkInUse) {
  NetworkFiles dir;
  UciSession s(dir.path);
  const int builtIn = s.oneplyScore();
  EXPECT_EQ(s.say({"setoption name EvalFile value biased.nnue"}), Lines{});
  const int biased = s.oneplyScore();
  // The bias counts for the side to move at each leaf, the root's side or not.
  EXPECT_GT(std::abs(biased - builtIn), 500);
  const std::string refused = "info string network file refused, the network in use stays: ";
  EXPECT_EQ(s.say({"setoption name EvalFile value cut.nnue", "setoption name EvalFile value flipped.nnue",
                   "setoption name EvalFile value version.nnue", "setoption name EvalFile value " + dir.path,
                   "setoption name EvalFile value missing.nnue"}),
            (Lines{refused + "file too short: cut.nnue", refused + "checksum mismatch: flipped.nnue",
                   refused + "unknown network version: version.nnue", refused + "cannot open the file: " + dir.path,
                   refused + "cannot open the file: missing.nnue"}));
  EXPECT_TRUE(hasLine(s.say({"uci"}), "option name EvalFile type string default biased.nnue"));
  EXPECT_NEAR(s.oneplyScore(), biased, 100);
  // The hand-written evaluation does not read the network; an empty name is the built-in one.
  EXPECT_EQ(s.say({"setoption name Evaluation value handwritten"}), Lines{});
  EXPECT_GT(std::abs(s.oneplyScore() - biased), 500);
  EXPECT_EQ(s.say({"setoption name Evaluation value network", "setoption name EvalFile value <empty>"}), Lines{});
  EXPECT_TRUE(hasLine(s.say({"uci"}), "option name EvalFile type string default <empty>"));
  EXPECT_NEAR(s.oneplyScore(), builtIn, 100);
  EXPECT_EQ(s.say({"setoption name Evaluation value fast"}), Lines{"info string unknown option or value: Evaluation"});
  EXPECT_EQ(finishEngine(s.e), 0);
}

TEST(NetworkOption, XboardRefusesABadFileAndKeepsTheNetworkInUse) {
  NetworkFiles dir;
  EngineSession s(dir.path);
  ASSERT_TRUE(s.started);
  const Lines features = s.say({"xboard", "protover 2"});
  EXPECT_TRUE(hasLine(features, NETWORK_FEATURE));
  EXPECT_TRUE(hasLine(features, "feature option=\"Eval File -file \""));
  EXPECT_EQ(s.say({"option Eval File=biased.nnue", "option Evaluation=handwritten"}), Lines{});
  EXPECT_EQ(s.say({"option Eval File=cut.nnue", "option Eval File=flipped.nnue", "option Eval File=missing.nnue",
                   "option Evaluation=fast"}),
            (Lines{"Error (bad option value: file too short): option Eval File=cut.nnue",
                   "Error (bad option value: checksum mismatch): option Eval File=flipped.nnue",
                   "Error (bad option value: cannot open the file): option Eval File=missing.nnue",
                   "Error (bad option value): option Evaluation=fast"}));
  const Lines after = s.say({"protover 2"});
  EXPECT_TRUE(hasLine(after, HANDWRITTEN_FEATURE));
  EXPECT_TRUE(hasLine(after, "feature option=\"Eval File -file biased.nnue\""));
}
