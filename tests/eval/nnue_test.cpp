// The network evaluation: the loader's refusals (the network in use stays), the AVX2 output
// loop against the portable one, and the built-in network's scores through the evaluation's
// common end.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "eval/evaluate.h"
#include "eval/nnue.h"
#include "eval/phase.h"
#include "eval_fixture.h"

namespace {

using Bytes = std::vector<unsigned char>;

Bytes builtInFile() {
  const unsigned char* p = nnue::defaultNetworkBytes();
  return Bytes(p, p + nnue::defaultNetworkSize());
}

void putWord(Bytes& file, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) file[at + i] = uint8_t(v >> (8 * i));
}

// The header's checksum made right again after a change to the parameters.
void reseal(Bytes& file) {
  const size_t header = sizeof(nnue::NetworkHeader);
  putWord(file, offsetof(nnue::NetworkHeader, checksum), nnue::checksum(file.data() + header, file.size() - header));
}

// The built-in network with its output bias set: a network that scores apart from it.
Bytes withOutputBias(int32_t bias) {
  Bytes file = builtInFile();
  putWord(file, file.size() - 4, uint32_t(bias));
  reseal(file);
  return file;
}

// Takes the built-in network back when the test ends.
struct BuiltInAfter {
  ~BuiltInAfter() { EXPECT_TRUE(nnue::loadDefaultNetwork(nullptr)); }
};

nnue::Network snapshot;

bool networkIsSnapshot() { return memcmp(&nnue::network, &snapshot, sizeof snapshot) == 0; }

constexpr int32_t MARKED_BIAS = 12345;
constexpr size_t FIRST_OUTPUT_WEIGHT = sizeof(nnue::NetworkHeader) + 2 * (nnue::FT_WEIGHT_COUNT + nnue::HIDDEN);

}  // namespace

TEST(Network, LoaderRefusesBadFilesAndKeepsTheNetworkInUse) {
  BuiltInAfter restore;
  const Bytes marked = withOutputBias(MARKED_BIAS);
  const char* reason = nullptr;
  ASSERT_TRUE(nnue::loadNetwork(marked.data(), marked.size(), &reason));
  ASSERT_EQ(nnue::network.outputBias, MARKED_BIAS);
  memcpy(&snapshot, &nnue::network, sizeof snapshot);

  struct Case {
    const char* what;
    Bytes file;
    const char* reason;
  };
  const Bytes good = builtInFile();
  auto header = [&](size_t field, uint32_t value) {
    Bytes f = good;
    putWord(f, field, value);
    return f;
  };
  Bytes flipped = good, badChecksum = good, longer = good, heavy = good;
  flipped[good.size() / 2] ^= 0x10;
  badChecksum[offsetof(nnue::NetworkHeader, checksum)] ^= 0x01;
  longer.push_back(0);
  heavy[FIRST_OUTPUT_WEIGHT] = uint8_t(nnue::MAX_OUTPUT_WEIGHT + 1);
  heavy[FIRST_OUTPUT_WEIGHT + 1] = 0;
  reseal(heavy);
  const Case cases[] = {
      {"empty", {}, "file too short"},
      {"header only", Bytes(good.begin(), good.begin() + 32), "file too short"},
      {"one byte cut", Bytes(good.begin(), good.end() - 1), "file too short"},
      {"one byte more", longer, "file too long"},
      {"flipped parameter", flipped, "checksum mismatch"},
      {"flipped checksum", badChecksum, "checksum mismatch"},
      {"magic", header(offsetof(nnue::NetworkHeader, magic), 0x4e4e5552), "not a network file (wrong magic)"},
      {"version", header(offsetof(nnue::NetworkHeader, version), nnue::NETWORK_VERSION + 1), "unknown network version"},
      {"hidden size", header(offsetof(nnue::NetworkHeader, hidden), 128), "wrong network shape"},
      {"inputs", header(offsetof(nnue::NetworkHeader, inputs), 769), "wrong network shape"},
      {"activation", header(offsetof(nnue::NetworkHeader, activation), nnue::ACTIVATION_CRELU),
       "unsupported activation"},
      {"qa", header(offsetof(nnue::NetworkHeader, qa), 127), "wrong quantisation"},
      {"qb", header(offsetof(nnue::NetworkHeader, qb), 2 * nnue::QB), "wrong quantisation"},
      {"output weight too large", heavy, "output weight out of range"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    reason = nullptr;
    EXPECT_FALSE(nnue::loadNetwork(c.file.data(), c.file.size(), &reason));
    EXPECT_STREQ(reason, c.reason);
    EXPECT_TRUE(networkIsSnapshot());
  }
  ASSERT_TRUE(nnue::loadNetwork(good.data(), good.size(), &reason));
  EXPECT_FALSE(networkIsSnapshot());
}

// Cut and damaged copies of the built-in file: every one refused, none read past its end
// (the sanitizer build runs this too), the network in use untouched.
TEST(Network, CutAndFlippedFilesAreAllRefused) {
  BuiltInAfter restore;
  const Bytes good = builtInFile();
  ASSERT_TRUE(nnue::loadNetwork(good.data(), good.size(), nullptr));
  memcpy(&snapshot, &nnue::network, sizeof snapshot);
  constexpr size_t CUT_STRIDE = 7919;
  constexpr size_t FLIP_STRIDE = 3001;
  auto refused = [&](const Bytes& f) {
    const char* reason = nullptr;
    // A buffer of exactly the bytes given, so that a read past them is caught.
    std::unique_ptr<unsigned char[]> exact(new unsigned char[f.size() + 1]);
    if (!f.empty()) memcpy(exact.get(), f.data(), f.size());
    return !nnue::loadNetwork(exact.get(), f.size(), &reason) && reason != nullptr && networkIsSnapshot();
  };
  for (size_t n = 0; n < good.size(); n += n < 64 ? 1 : CUT_STRIDE)
    EXPECT_TRUE(refused(Bytes(good.begin(), good.begin() + long(n)))) << "cut to " << n;
  for (size_t bit = 0; bit < 8 * sizeof(nnue::NetworkHeader); ++bit) {
    Bytes f = good;
    f[bit / 8] ^= uint8_t(1 << (bit % 8));
    EXPECT_TRUE(refused(f)) << "header bit " << bit;
  }
  for (size_t at = sizeof(nnue::NetworkHeader); at < good.size(); at += FLIP_STRIDE) {
    Bytes f = good;
    f[at] ^= uint8_t(1 << (at % 8));
    EXPECT_TRUE(refused(f)) << "byte " << at;
  }
}

TEST(Network, Avx2OutputLoopGivesThePortableSum) {
  if (!nnue::avx2Available()) GTEST_SKIP() << "no AVX2 on this processor or in this build";
  std::mt19937 random(20260101);
  std::uniform_int_distribution<int> value(-600, 600), weight(-nnue::MAX_OUTPUT_WEIGHT, nnue::MAX_OUTPUT_WEIGHT);
  nnue::Accumulator acc;
  alignas(32) int16_t weights[2 * nnue::HIDDEN];
  for (int trial = 0; trial < 200; ++trial) {
    for (int side = 0; side < 2; ++side)
      for (int16_t& v : acc.values[side]) v = int16_t(value(random));
    for (int16_t& w : weights) w = int16_t(weight(random));
    if (trial == 0) {
      // Every activation at the top and every weight at the bound: the largest sum there is.
      for (int side = 0; side < 2; ++side)
        for (int16_t& v : acc.values[side]) v = INT16_MAX;
      for (int16_t& w : weights) w = int16_t(nnue::MAX_OUTPUT_WEIGHT);
    }
    EXPECT_EQ(nnue::outputSumAvx2(acc.values[0], acc.values[1], weights),
              nnue::outputSumPortable(acc.values[0], acc.values[1], weights))
        << "trial " << trial;
  }
}

// The network built in, through the evaluation's common end: a position and its colour mirror
// score alike for their movers (the inputs are seen from the mover's side), a clear material
// edge shows with its sign, and the rule that a lone minor piece cannot win holds whatever the
// network says.
TEST(Network, BuiltInNetworkScoresMirrorsAlikeAndSeesMaterial) {
  struct Case {
    const char* fen;
    int atLeast, atMost;  // centipawns, White's view
  };
  const Case cases[] = {
      {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", -60, 60},
      {"rnbqkb1r/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", 150, 8000},
      {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNB1KBNR b KQkq - 0 1", -8000, -500},
      {"4k3/pp6/8/8/8/8/6PP/R3K3 w - - 0 1", 200, 8000},
      {"4k3/8/8/8/8/8/8/3NK3 w - - 0 1", 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fen);
    int moverScore[2];
    for (const std::string& fen : {std::string(c.fen), mirrorFen(c.fen)}) {
      const bool mirrored = fen != c.fen;
      NodeRecord node;
      const int side = loadFen(fen.c_str(), node);
      nnue::Accumulator acc;
      nnue::refreshAccumulator(acc, evalBoard);
      node.phase = PHASE_OPENING;
      const int v = evaluateByNetwork(acc, evalBoard, side, node);
      EXPECT_EQ(v % 4, 0);
      NodeRecord fresh = node;
      fresh.phase = PHASE_OPENING;
      EXPECT_EQ(node.phase, computePhase(evalBoard, fresh));
      moverScore[mirrored] = v;
      const int whiteCp = (side == WHITE ? v : -v) / 4 * (mirrored ? -1 : 1);
      EXPECT_GE(whiteCp, c.atLeast) << (mirrored ? "mirrored" : "");
      EXPECT_LE(whiteCp, c.atMost) << (mirrored ? "mirrored" : "");
    }
    EXPECT_EQ(moverScore[0], moverScore[1]);
  }
}
