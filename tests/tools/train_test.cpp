// The trainer: features seen from both sides, the target, the backward pass against
// numeric differences, the integer output against the float one, the network file, and the
// tool run on a small data file it makes here.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "support/engine_process.h"
#include "train_core.h"

namespace {

constexpr int PAWN = 0, KNIGHT = 1, BISHOP = 2, ROOK = 3, QUEEN = 4, KING = 5;

TrainingPosition emptyPosition() {
  TrainingPosition p;
  memset(p.man, -1, sizeof p.man);
  p.side = 0;
  p.castling = 0;
  p.epFile = TRAINING_NO_EN_PASSANT;
  p.halfmoves = 0;
  p.fullmove = 1;
  p.score = 0;
  p.result = RESULT_DRAW;
  return p;
}

void put(TrainingPosition& p, int colour, int kind, int square) { p.man[square] = int8_t(colour * 6 + kind); }

// White Kg1 Rd1 Pe4 Pf2, Black Kc8 Nf6 Qd8 Pa7, Black to move, White a little ahead.
TrainingPosition fixture() {
  TrainingPosition p = emptyPosition();
  put(p, 0, KING, 6);
  put(p, 0, ROOK, 3);
  put(p, 0, PAWN, 28);
  put(p, 0, PAWN, 13);
  put(p, 1, KING, 58);
  put(p, 1, KNIGHT, 45);
  put(p, 1, QUEEN, 59);
  put(p, 1, PAWN, 48);
  p.side = 1;
  p.score = 150;
  p.result = RESULT_WHITE_WINS;
  return p;
}

// The same position with the colours swapped and the board turned top to bottom.
TrainingPosition colourMirror(const TrainingPosition& p) {
  TrainingPosition m = p;
  for (int sq = 0; sq < 64; ++sq) {
    const int man = p.man[sq ^ 56];
    m.man[sq] = int8_t(man < 0 ? -1 : (1 - man / 6) * 6 + man % 6);
  }
  m.side = 1 - p.side;
  m.score = -p.score;
  m.result = 2 - p.result;
  return m;
}

std::vector<uint16_t> sorted(const uint16_t* list, int count) {
  std::vector<uint16_t> v(list, list + count);
  std::sort(v.begin(), v.end());
  return v;
}

uint64_t nextRandom(uint64_t& s) {
  s = s * 6364136223846793005ull + 1442695040888963407ull;
  return s >> 33;
}
float randomUnit(uint64_t& s) { return float(nextRandom(s) % 2000001) / 1000000.0f - 1.0f; }

// Small random float weights, the first-layer ones on the scale training starts from.
std::vector<float> randomNetwork(uint64_t seed) {
  std::vector<float> p(train::PARAMETER_COUNT);
  for (size_t i = 0; i < train::OUT_WEIGHTS; ++i) p[i] = 0.15f * randomUnit(seed);
  for (size_t i = train::OUT_WEIGHTS; i < train::PARAMETER_COUNT; ++i) p[i] = 0.8f * randomUnit(seed);
  for (int j = 0; j < nnue::HIDDEN; ++j) p[train::FT_BIASES + j] += 0.3f;  // most neurons live
  return p;
}

const uint16_t* moverList(const train::PositionFeatures& f, const TrainingPosition& p) {
  return p.side == 0 ? f.white : f.black;
}

uint32_t little32(const unsigned char* b) {
  return uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24;
}
int16_t little16(const unsigned char* b) { return int16_t(uint16_t(b[0] | b[1] << 8)); }

}  // namespace

TEST(TrainFeatures, EachSideSeesTheColourMirrorAsTheOtherSideSeesThePosition) {
  const TrainingPosition p = fixture(), m = colourMirror(p);
  train::PositionFeatures fp, fm;
  train::positionFeatures(p, fp);
  train::positionFeatures(m, fm);
  ASSERT_EQ(fp.count, 8);
  ASSERT_EQ(fm.count, 8);
  EXPECT_EQ(sorted(fp.white, fp.count), sorted(fm.black, fm.count));
  EXPECT_EQ(sorted(fp.black, fp.count), sorted(fm.white, fm.count));
  EXPECT_EQ(sorted(moverList(fp, p), fp.count), sorted(moverList(fm, m), fm.count));
  // The trainer keeps only the mover's list and derives the other side's from it.
  for (int i = 0; i < fp.count; ++i) {
    EXPECT_EQ(train::otherPerspective(fp.white[i]), fp.black[i]);
    EXPECT_EQ(train::otherPerspective(fp.black[i]), fp.white[i]);
  }
  // White's e4 pawn: own pawn on e4 for White, other side's pawn on e5 for Black.
  const std::vector<uint16_t> white = sorted(fp.white, fp.count), black = sorted(fp.black, fp.count);
  EXPECT_TRUE(std::binary_search(white.begin(), white.end(), uint16_t(PAWN * 64 + 28)));
  EXPECT_TRUE(std::binary_search(black.begin(), black.end(), uint16_t(384 + PAWN * 64 + 36)));
  // Black's queen on d8: Black's own queen on d1 from its side.
  EXPECT_TRUE(std::binary_search(black.begin(), black.end(), uint16_t(QUEEN * 64 + 3)));
}

TEST(TrainFeatures, TheNetworkScoresAPositionAndItsColourMirrorAlike) {
  const std::vector<float> net = randomNetwork(7);
  const TrainingPosition p = fixture(), m = colourMirror(p);
  train::PositionFeatures fp, fm;
  train::positionFeatures(p, fp);
  train::positionFeatures(m, fm);
  train::Scratch s;
  const float yp = train::forward(net.data(), moverList(fp, p), fp.count, s);
  const float ym = train::forward(net.data(), moverList(fm, m), fm.count, s);
  EXPECT_NEAR(yp, ym, 1e-4f);
  // Another side to move is another position.
  EXPECT_GT(std::fabs(yp - train::forward(net.data(), fp.white, fp.count, s)), 1e-3f);
}

TEST(TrainTarget, MixesResultAndScoreFromTheMoversView) {
  struct Case {
    int side, score, result;
    float lambda, expected;
  };
  const float s150 = 1.0f / (1.0f + std::exp(-150.0f / nnue::OUTPUT_SCALE));
  const Case cases[] = {
      {0, 0, RESULT_DRAW, 0.4f, 0.5f},
      {0, 150, RESULT_WHITE_WINS, 0.0f, s150},
      {1, 150, RESULT_WHITE_WINS, 0.0f, 1 - s150},
      {0, -400, RESULT_BLACK_WINS, 1.0f, 0.0f},
      {1, -400, RESULT_BLACK_WINS, 1.0f, 1.0f},
      {1, 150, RESULT_WHITE_WINS, 0.4f, 0.6f * (1 - s150)},
      {0, 150, RESULT_DRAW, 0.5f, 0.25f + 0.5f * s150},
  };
  for (const Case& c : cases) {
    TrainingPosition p = fixture();
    p.side = c.side;
    p.score = c.score;
    p.result = c.result;
    EXPECT_NEAR(train::trainingTarget(p, c.lambda), c.expected, 1e-6f)
        << "side " << c.side << " score " << c.score << " result " << c.result << " lambda " << c.lambda;
    EXPECT_NEAR(train::trainingTarget(colourMirror(p), c.lambda), c.expected, 1e-6f) << "mirrored";
  }
}

// The backward pass against central differences of the loss, on weights of both
// perspectives' rows, the first-layer biases, both output halves and the output bias.
TEST(TrainGradient, MatchesNumericDifferences) {
  std::vector<float> net = randomNetwork(11);
  const TrainingPosition p = fixture();
  train::PositionFeatures f;
  train::positionFeatures(p, f);
  const uint16_t* mover = moverList(f, p);
  const float target = 0.95f;
  std::vector<float> grad(train::PARAMETER_COUNT, 0.0f);
  train::Scratch s;
  const float loss = train::accumulateGradient(net.data(), mover, f.count, target, 1.0f, grad.data(), s);
  const float y = train::forward(net.data(), mover, f.count, s);
  EXPECT_NEAR(loss, std::pow(1 / (1 + std::exp(-y)) - target, 2.0f), 1e-6f);

  // Hidden units whose accumulators are clear of SCReLU's kinks at 0 and 1 on both sides.
  std::vector<int> units;
  for (int j = 0; j < nnue::HIDDEN && units.size() < 6; ++j) {
    bool clear = true;
    for (int side = 0; side < 2; ++side) {
      const float a = s.acc[side][j];
      clear = clear && std::fabs(a) > 0.05f && std::fabs(a - 1) > 0.05f;
    }
    if (clear && s.acc[0][j] > 0 && s.acc[1][j] > 0) units.push_back(j);
  }
  ASSERT_GE(units.size(), 4u);
  std::vector<size_t> checked;
  for (int j : units) {
    checked.push_back(train::FT_WEIGHTS + size_t(mover[0]) * nnue::HIDDEN + j);
    checked.push_back(train::FT_WEIGHTS + size_t(train::otherPerspective(mover[3])) * nnue::HIDDEN + j);
    checked.push_back(train::FT_BIASES + j);
    checked.push_back(train::OUT_WEIGHTS + j);
    checked.push_back(train::OUT_WEIGHTS + nnue::HIDDEN + j);
  }
  checked.push_back(train::OUT_BIAS);
  // An inactive input's row has no gradient.
  const size_t idle = train::FT_WEIGHTS + size_t(KING * 64 + 63) * nnue::HIDDEN + units[0];
  EXPECT_EQ(grad[idle], 0.0f);

  const float h = 1e-2f;
  for (size_t i : checked) {
    const float keep = net[i];
    auto lossAt = [&](float v) {
      net[i] = v;
      const float yy = train::forward(net.data(), mover, f.count, s);
      const float e = 1 / (1 + std::exp(-yy)) - target;
      return e * e;
    };
    const float numeric = (lossAt(keep + h) - lossAt(keep - h)) / (2 * h);
    net[i] = keep;
    EXPECT_NEAR(grad[i], numeric, 2e-3f * std::fabs(numeric) + 2e-6f) << "parameter " << i;
    EXPECT_GT(std::fabs(numeric), 1e-5f) << "parameter " << i << " should matter";
  }

  // Gradients add up over positions and scale with the step's weight.
  std::vector<float> twice(train::PARAMETER_COUNT, 0.0f);
  train::accumulateGradient(net.data(), mover, f.count, target, 0.5f, twice.data(), s);
  train::accumulateGradient(net.data(), mover, f.count, target, 1.5f, twice.data(), s);
  for (size_t i : checked) EXPECT_NEAR(twice[i], 2 * grad[i], 1e-6f + 1e-5f * std::fabs(grad[i]));
}

// On weights that quantise exactly, the engine's integer sum gives the float network's
// centipawns up to its truncations; on trained-like weights within a few.
TEST(TrainQuantise, IntegerOutputFollowsTheFloatNetwork) {
  std::vector<float> exact = randomNetwork(3);
  for (size_t i = 0; i < train::OUT_WEIGHTS; ++i) exact[i] = std::round(exact[i] * nnue::QA) / nnue::QA;
  for (size_t i = train::OUT_WEIGHTS; i < train::OUT_BIAS; ++i) exact[i] = std::round(exact[i] * nnue::QB) / nnue::QB;
  exact[train::OUT_BIAS] = std::round(exact[train::OUT_BIAS] * nnue::QA * nnue::QB) / (nnue::QA * nnue::QB);
  std::unique_ptr<train::QuantisedNetwork> q(new train::QuantisedNetwork);
  train::quantiseNetwork(exact.data(), *q);
  EXPECT_EQ(q->outBias, nnue::quantise(exact[train::OUT_BIAS], nnue::QA * nnue::QB));

  uint64_t seed = 5;
  train::Scratch s;
  double worst = 0;
  for (int n = 0; n < 200; ++n) {
    uint16_t mover[train::MAX_FEATURES];
    const int count = 2 + int(nextRandom(seed) % 31);
    for (int i = 0; i < count; ++i) mover[i] = uint16_t(nextRandom(seed) % nnue::INPUTS);
    const double cp = double(train::forward(exact.data(), mover, count, s)) * nnue::OUTPUT_SCALE;
    worst = std::max(worst, std::fabs(cp - train::quantisedOutput(*q, mover, count)));
  }
  EXPECT_LT(worst, 1.5);

  // Clipped weights stay within int16, and the output weights within a byte's range.
  std::vector<float> extreme(train::PARAMETER_COUNT, nnue::WEIGHT_CLIP);
  for (size_t i = 0; i < extreme.size(); i += 2) extreme[i] = -nnue::WEIGHT_CLIP;
  for (size_t i = train::OUT_WEIGHTS; i < train::OUT_BIAS; ++i)
    extreme[i] *= nnue::OUTPUT_WEIGHT_CLIP / nnue::WEIGHT_CLIP;
  train::quantiseNetwork(extreme.data(), *q);
  EXPECT_EQ(q->ftWeights[0], -nnue::quantise(nnue::WEIGHT_CLIP, nnue::QA));
  EXPECT_EQ(q->ftWeights[1], nnue::quantise(nnue::WEIGHT_CLIP, nnue::QA));
  for (int j = 0; j < 2 * nnue::HIDDEN; ++j) EXPECT_EQ(std::abs(q->outWeights[j]), 127);
  // Beyond the clip an output weight is still held to 127.
  extreme[train::OUT_WEIGHTS] = nnue::WEIGHT_CLIP;
  train::quantiseNetwork(extreme.data(), *q);
  EXPECT_EQ(q->outWeights[0], 127);
}

TEST(TrainNetworkFile, WritesTheHeaderAndParametersLittleEndian) {
  std::unique_ptr<train::QuantisedNetwork> q(new train::QuantisedNetwork);
  train::quantiseNetwork(randomNetwork(9).data(), *q);
  q->ftWeights[0] = -2;
  q->ftWeights[nnue::FT_WEIGHT_COUNT - 1] = 300;
  q->ftBiases[0] = 77;
  q->outWeights[0] = -100;
  q->outWeights[nnue::HIDDEN] = 55;
  q->outBias = -123456;
  std::vector<unsigned char> bytes(nnue::NETWORK_FILE_BYTES);
  const uint32_t sum = train::serialiseNetwork(*q, bytes.data());

  const uint32_t words[8] = {nnue::NETWORK_MAGIC,
                             nnue::NETWORK_VERSION,
                             nnue::INPUTS,
                             nnue::HIDDEN,
                             nnue::ACTIVATION_SCRELU,
                             nnue::QA,
                             nnue::QB,
                             sum};
  for (int i = 0; i < 8; ++i) EXPECT_EQ(little32(bytes.data() + 4 * i), words[i]) << "header word " << i;
  EXPECT_EQ(memcmp(bytes.data(), "QUNN", 4), 0);
  const unsigned char* params = bytes.data() + 32;
  EXPECT_EQ(sum, nnue::checksum(params, nnue::PARAMETER_BYTES));
  const size_t biases = 2 * nnue::FT_WEIGHT_COUNT, outWeights = biases + 2 * nnue::HIDDEN;
  EXPECT_EQ(little16(params), -2);
  EXPECT_EQ(little16(params + biases - 2), 300);
  EXPECT_EQ(little16(params + biases), 77);
  EXPECT_EQ(little16(params + outWeights), -100);
  EXPECT_EQ(little16(params + outWeights + 2 * nnue::HIDDEN), 55);
  EXPECT_EQ(int32_t(little32(params + nnue::PARAMETER_BYTES - 4)), -123456);

  const TempDir dir;
  const std::string path = dir.file("net.nnue");
  uint32_t written = 0;
  ASSERT_TRUE(train::writeNetworkFile(path.c_str(), *q, written));
  EXPECT_EQ(written, sum);
  std::ifstream in(path, std::ios::binary);
  const std::vector<unsigned char> file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(file, bytes);
  EXPECT_FALSE(train::writeNetworkFile(dir.file("missing/net.nnue").c_str(), *q, written));
}

namespace {

struct TrainRun {
  int status;
  std::string err;
  std::vector<std::string> lines;
};

TrainRun trainTool(const TempDir& dir, const std::vector<std::string>& args) {
  const RunResult r = runToCompletion(QUILLON_TRAIN_EXE, "quillon-train", args, dir.path, "", 120000);
  TrainRun run{r.status, r.err, {}};
  std::istringstream out(r.out);
  for (std::string line; std::getline(out, line);) run.lines.push_back(line);
  return run;
}

// Positions of kings and random men scored by their material from White's view, with
// one record of an unknown result, one scored past the limit and a cut record at the end.
void writeMaterialData(const std::string& path, int count) {
  const int value[5] = {100, 300, 300, 500, 900};
  uint64_t seed = 1;
  FILE* f = fopen(path.c_str(), "wb");
  ASSERT_TRUE(f);
  for (int n = 0; n < count; ++n) {
    TrainingPosition p = emptyPosition();
    put(p, 0, KING, 4);
    put(p, 1, KING, 60);
    int balance = 0;
    for (int k = 0; k < 12; ++k) {
      const int colour = int(nextRandom(seed) % 2), kind = int(nextRandom(seed) % 5);
      const int sq = 8 + int(nextRandom(seed) % 48);
      const int after = balance + (colour == 0 ? value[kind] : -value[kind]);
      if (p.man[sq] >= 0 || std::abs(after) > 2500) continue;
      put(p, colour, kind, sq);
      balance = after;
    }
    p.side = int(nextRandom(seed) % 2);
    p.score = balance;
    p.result = balance > 200 ? RESULT_WHITE_WINS : balance < -200 ? RESULT_BLACK_WINS : RESULT_DRAW;
    if (n == 10) p.score = 5000;
    TrainingRecord r;
    ASSERT_TRUE(packTrainingRecord(p, r));
    if (n == 20) r.bytes[26] = 3;
    fwrite(r.bytes, 1, sizeof r.bytes, f);
  }
  fwrite("cut", 1, 3, f);
  fclose(f);
}

double lossOn(const std::string& line, const char* label) {
  const size_t at = line.find(label);
  return at == std::string::npos ? -1 : atof(line.c_str() + at + strlen(label));
}

std::vector<std::string> epochLines(const std::string& err) {
  std::vector<std::string> lines;
  std::istringstream in(err);
  for (std::string line; std::getline(in, line);)
    if (line.rfind("epoch ", 0) == 0) lines.push_back(line);
  return lines;
}

}  // namespace

TEST(TrainTool, TrainsOnSoundRecordsAndNamesTheNetworkByItsChecksum) {
  const TempDir dir;
  writeMaterialData(dir.file("data.bin"), 6000);
  const std::vector<std::string> args = {"--out", "nets",  "--epochs",       "6",   "--batch", "128", "--threads", "3",
                                         "--lr",  "0.003", "--val-fraction", "0.1", "--seed",  "4",   "data.bin"};
  const TrainRun run = trainTool(dir, args);
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.err.find("skipped 1: result out of range"), std::string::npos) << run.err;
  EXPECT_NE(run.err.find("skipped 1: score beyond the limit"), std::string::npos) << run.err;
  EXPECT_NE(run.err.find("skipped 1 cut record"), std::string::npos) << run.err;
  EXPECT_NE(run.err.find("training on 5398 positions, validating on 600"), std::string::npos) << run.err;

  const std::vector<std::string> epochs = epochLines(run.err);
  ASSERT_EQ(epochs.size(), 6u) << run.err;
  EXPECT_LT(lossOn(epochs.back(), "val "), 0.6 * lossOn(epochs.front(), "val ")) << run.err;
  for (int e = 1; e <= 6; ++e) {
    std::ifstream epoch(dir.file("nets/epoch-" + std::to_string(e) + ".nnue"), std::ios::binary | std::ios::ate);
    EXPECT_EQ(size_t(epoch.tellg()), nnue::NETWORK_FILE_BYTES) << "epoch " << e;
  }

  ASSERT_FALSE(run.lines.empty());
  const std::string path = run.lines.back();
  ASSERT_EQ(path.size(), std::string("nets/quillon-00000000.nnue").size()) << path;
  ASSERT_EQ(path.rfind("nets/quillon-", 0), 0u) << path;
  std::ifstream in(dir.file(path), std::ios::binary);
  const std::vector<unsigned char> file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  ASSERT_EQ(file.size(), nnue::NETWORK_FILE_BYTES);
  char hex[16];
  snprintf(hex, sizeof hex, "%08x", little32(file.data() + 28));
  EXPECT_EQ(path.substr(13, 8), hex);
  EXPECT_EQ(little32(file.data() + 28), nnue::checksum(file.data() + 32, nnue::PARAMETER_BYTES));

  // The trained net prefers the side with more material, from the mover's view.
  std::unique_ptr<train::QuantisedNetwork> q(new train::QuantisedNetwork);
  const unsigned char* b = file.data() + 32;
  for (size_t i = 0; i < nnue::FT_WEIGHT_COUNT; ++i, b += 2) q->ftWeights[i] = little16(b);
  for (int j = 0; j < nnue::HIDDEN; ++j, b += 2) q->ftBiases[j] = little16(b);
  for (int j = 0; j < 2 * nnue::HIDDEN; ++j, b += 2) q->outWeights[j] = little16(b);
  q->outBias = int32_t(little32(b));
  TrainingPosition rookUp = emptyPosition();
  put(rookUp, 0, KING, 4);
  put(rookUp, 1, KING, 60);
  put(rookUp, 0, ROOK, 27);
  put(rookUp, 0, PAWN, 12);
  put(rookUp, 1, PAWN, 52);
  put(rookUp, 1, BISHOP, 42);
  put(rookUp, 0, QUEEN, 19);
  train::PositionFeatures f;
  train::positionFeatures(rookUp, f);
  const int whiteToMove = train::quantisedOutput(*q, f.white, f.count);
  const int blackToMove = train::quantisedOutput(*q, f.black, f.count);
  EXPECT_GT(whiteToMove, 300);
  EXPECT_LT(blackToMove, -300);

  // The same seed and threads give the same network; the float checkpoint resumes.
  const TrainRun again = trainTool(dir, args);
  ASSERT_EQ(again.status, 0) << again.err;
  EXPECT_EQ(again.lines.back(), path);
  std::vector<std::string> more = args;
  more[3] = "7";
  more.insert(more.end() - 1, {"--resume", "nets/last.ckpt"});
  const TrainRun resumed = trainTool(dir, more);
  ASSERT_EQ(resumed.status, 0) << resumed.err;
  EXPECT_NE(resumed.err.find("resumed from nets/last.ckpt after epoch 6"), std::string::npos) << resumed.err;
  EXPECT_EQ(epochLines(resumed.err).size(), 1u) << resumed.err;
}

TEST(TrainTool, BadArgumentsExitWithStatusTwo) {
  const TempDir dir;
  writeMaterialData(dir.file("data.bin"), 50);
  const std::vector<std::vector<std::string>> cases = {
      {},
      {"--epochs", "0", "data.bin"},
      {"--batch", "x", "data.bin"},
      {"--lr", "-1", "data.bin"},
      {"--lambda", "1.5", "data.bin"},
      {"--threads", "2x", "data.bin"},
      {"--val-fraction", "0.9", "data.bin"},
      {"--bogus", "data.bin"},
      {"data.bin", "--epochs"},
  };
  for (const auto& args : cases) {
    const TrainRun run = trainTool(dir, args);
    EXPECT_EQ(run.status, 2) << (args.empty() ? "(none)" : args[0]);
    EXPECT_NE(run.err.find("usage: quillon-train"), std::string::npos);
  }
  const TrainRun help = trainTool(dir, {"--help"});
  EXPECT_EQ(help.status, 0);
  ASSERT_FALSE(help.lines.empty());
  EXPECT_EQ(help.lines[0].rfind("usage: quillon-train", 0), 0u);
  EXPECT_EQ(trainTool(dir, {"missing.bin"}).status, 1);
}
