// A batch think on a position file and on its colour mirror prints the same scores at
// every depth that both runs completed. The budget is a time (-t), so only the depths
// that both runs finished are compared. The classic style only: the selective one reduces and
// prunes by a move's place in the list, and the generators list a mirror's moves in another order.
#include <gtest/gtest.h>

#include <cctype>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "support/engine_process.h"

namespace {

// Position file text of a FEN's board and side; mirrored, each man changes colour and
// rank. Each colour's men are listed in the same order either way, so that they take the
// same slots, and the section of the side not to move comes last.
std::string positionFile(const std::string& fen, bool mirrored) {
  std::string men[2];  // by colour after mirroring
  int rank = 7, file = 0;
  size_t at = 0;
  for (; at < fen.size() && fen[at] != ' '; ++at) {
    const char c = fen[at];
    if (c == '/') {
      --rank;
      file = 0;
    } else if (isdigit(static_cast<unsigned char>(c))) {
      file += c - '0';
    } else {
      static const std::string english = "kqrbnp", french = "rdtfcp";
      const int colour = (islower(static_cast<unsigned char>(c)) ? 1 : 0) ^ (mirrored ? 1 : 0);
      const char letter = french[english.find(char(tolower(c)))];
      men[colour] += std::string(1, letter) + char('a' + file) + char('1' + (mirrored ? 7 - rank : rank)) + "\n";
      ++file;
    }
  }
  const int toMove = (fen.compare(at, 2, " b") == 0 ? 1 : 0) ^ (mirrored ? 1 : 0);
  const int last = 1 - toMove;
  const char* const section[2] = {"b\n", "n\n"};
  return section[toMove] + men[toMove] + section[last] + men[last];
}

// The scores of each depth's thinking lines, in order.
std::map<int, std::vector<int>> scoresByDepth(const std::string& out) {
  std::map<int, std::vector<int>> scores;
  std::istringstream lines(out);
  std::string line;
  while (std::getline(lines, line)) {
    if (line.empty() || !isdigit(static_cast<unsigned char>(line[0]))) continue;
    std::istringstream fields(line);
    int depth = 0, score = 0;
    if (fields >> depth >> score) scores[depth].push_back(score);
  }
  return scores;
}

TEST(BatchSymmetry, APositionAndItsMirrorScoreAlikeAtEveryCompletedDepth) {
  const char* const fens[] = {
      "5rk1/1ppb3p/p1pb4/6q1/3P1p1r/2P1R2P/PP1BQ1P1/5RKN w",
      "r1bqk2r/pp2bppp/2n1pn2/3p4/2PP4/2N1PN2/PP3PPP/R1BQKB1R b",
  };
  for (const char* fen : fens) {
    std::map<int, std::vector<int>> scores[2];
    for (int mirrored = 0; mirrored <= 1; ++mirrored) {
      TempDir dir;
      dir.write("root.pos", positionFile(fen, mirrored != 0));
      const RunResult r = runEngine(dir.path, {"-Sclassic", "-t1", "-proot.pos"}, "");
      ASSERT_EQ(r.status, 0) << fen << "\n" << r.err;
      scores[mirrored] = scoresByDepth(r.out);
      ASSERT_FALSE(scores[mirrored].empty()) << fen << "\n" << r.out;
    }
    // A depth is complete once the next one has started.
    const int deepest = std::min(scores[0].rbegin()->first, scores[1].rbegin()->first);
    EXPECT_GE(deepest, 4) << fen;
    for (int depth = 1; depth < deepest; ++depth)
      EXPECT_EQ(scores[0][depth], scores[1][depth]) << fen << " depth " << depth;
  }
}

}  // namespace
