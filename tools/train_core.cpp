#include "train_core.h"

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace train {

using nnue::HIDDEN;

namespace {

constexpr int KINDS = 6;

float sigmoid(float x) { return 1.0f / (1.0f + std::exp(-x)); }

// Plain comparisons rather than fmin/fmax, which keep NaN rules and are not vectorised.
inline float clampUnit(float x) { return x < 0.0f ? 0.0f : x > 1.0f ? 1.0f : x; }

// Sums are kept in LANES partial sums so that the loops vectorise without reordering
// a single float sum.
constexpr int LANES = 16;
static_assert(HIDDEN % LANES == 0, "the hidden layer is whole lanes");

// dst += row over the hidden layer: restrict arguments so that the loop vectorises.
inline void addRow(float* __restrict dst, const float* __restrict row) {
  for (int j = 0; j < HIDDEN; ++j) dst[j] += row[j];
}

// acc = biases + the rows of the listed inputs, a block of the hidden layer at a time so
// that the block's sums stay in vector registers over all the rows (eight registers of
// eight floats: within any AVX2 machine's sixteen).
typedef float Vec8 __attribute__((vector_size(32), aligned(4)));
constexpr int VECS = 8, BLOCK = VECS * 8;
static_assert(HIDDEN % BLOCK == 0, "the hidden layer is whole blocks");

void accumulate(const float* __restrict params, const uint16_t* mover, int count, bool other, float* __restrict acc) {
  int rows[MAX_FEATURES];
  for (int i = 0; i < count; ++i) rows[i] = other ? otherPerspective(mover[i]) : mover[i];
  for (int b = 0; b < HIDDEN; b += BLOCK) {
    Vec8 sum[VECS];
    const Vec8* biases = reinterpret_cast<const Vec8*>(params + FT_BIASES + b);
#pragma GCC unroll 8
    for (int k = 0; k < VECS; ++k) sum[k] = biases[k];
    for (int i = 0; i < count; ++i) {
      const Vec8* row = reinterpret_cast<const Vec8*>(params + FT_WEIGHTS + size_t(rows[i]) * HIDDEN + b);
#pragma GCC unroll 8
      for (int k = 0; k < VECS; ++k) sum[k] += row[k];
    }
    Vec8* out = reinterpret_cast<Vec8*>(acc + b);
#pragma GCC unroll 8
    for (int k = 0; k < VECS; ++k) out[k] = sum[k];
  }
}

// Sum over one half of the output layer of SCReLU(acc) * weight.
float outputHalf(const float* __restrict acc, const float* __restrict weights) {
  float part[LANES] = {};
  for (int j = 0; j < HIDDEN; j += LANES)
    for (int k = 0; k < LANES; ++k) {
      const float c = clampUnit(acc[j + k]);
      part[k] += c * c * weights[j + k];
    }
  float sum = 0;
  for (int k = 0; k < LANES; ++k) sum += part[k];
  return sum;
}

void putLittle16(unsigned char* p, unsigned v) {
  p[0] = uint8_t(v);
  p[1] = uint8_t(v >> 8);
}
void putLittle32(unsigned char* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = uint8_t(v >> (8 * i));
}

int16_t toInt16(float value, int scale, int32_t bound = 32767) {
  const int32_t q = nnue::quantise(value, scale);
  return int16_t(q < -bound ? -bound : q > bound ? bound : q);
}

}  // namespace

void positionFeatures(const TrainingPosition& pos, PositionFeatures& features) {
  int n = 0;
  for (int sq = 0; sq < 64 && n < MAX_FEATURES; ++sq) {
    const int m = pos.man[sq];
    if (m < 0) continue;
    const int colour = m / KINDS, kind = m % KINDS;
    features.white[n] = uint16_t(nnue::featureIndex(0, colour, kind, sq));
    features.black[n] = uint16_t(nnue::featureIndex(1, colour, kind, sq));
    ++n;
  }
  features.count = n;
}

float trainingTarget(const TrainingPosition& pos, float lambda) {
  const float whiteResult = float(pos.result) * 0.5f;
  const float result = pos.side == 0 ? whiteResult : 1.0f - whiteResult;
  const float score = float(pos.side == 0 ? pos.score : -pos.score);
  return lambda * result + (1.0f - lambda) * sigmoid(score / float(nnue::OUTPUT_SCALE));
}

float forward(const float* params, const uint16_t* mover, int count, Scratch& scratch) {
  accumulate(params, mover, count, false, scratch.acc[0]);
  accumulate(params, mover, count, true, scratch.acc[1]);
  return outputHalf(scratch.acc[0], params + OUT_WEIGHTS) + outputHalf(scratch.acc[1], params + OUT_WEIGHTS + HIDDEN) +
         params[OUT_BIAS];
}

float accumulateGradient(const float* __restrict params, const uint16_t* mover, int count, float target, float scale,
                         float* __restrict grad, Scratch& scratch) {
  const float y = forward(params, mover, count, scratch);
  const float p = sigmoid(y);
  const float error = p - target;
  const float dy = scale * 2.0f * error * p * (1.0f - p);
  grad[OUT_BIAS] += dy;
  alignas(64) float dAcc[2][HIDDEN];
  float* __restrict gBiases = grad + FT_BIASES;
  for (int side = 0; side < 2; ++side) {
    const float* __restrict acc = scratch.acc[side];
    const float* __restrict weights = params + OUT_WEIGHTS + side * HIDDEN;
    float* __restrict gWeights = grad + OUT_WEIGHTS + side * HIDDEN;
    float* __restrict d = dAcc[side];
    for (int j = 0; j < HIDDEN; ++j) {
      const float a = acc[j];
      const float c = clampUnit(a);
      gWeights[j] += dy * c * c;
      // d(c^2)/d(acc) = 2 acc inside (0, 1), else 0.
      d[j] = (a > 0.0f && a < 1.0f) ? dy * weights[j] * 2.0f * a : 0.0f;
    }
  }
  for (int j = 0; j < HIDDEN; ++j) gBiases[j] += dAcc[0][j] + dAcc[1][j];
  for (int i = 0; i < count; ++i) {
    addRow(grad + FT_WEIGHTS + size_t(mover[i]) * HIDDEN, dAcc[0]);
    addRow(grad + FT_WEIGHTS + size_t(otherPerspective(mover[i])) * HIDDEN, dAcc[1]);
  }
  return error * error;
}

void quantiseNetwork(const float* params, QuantisedNetwork& net) {
  for (size_t i = 0; i < nnue::FT_WEIGHT_COUNT; ++i) net.ftWeights[i] = toInt16(params[FT_WEIGHTS + i], nnue::QA);
  for (int j = 0; j < HIDDEN; ++j) net.ftBiases[j] = toInt16(params[FT_BIASES + j], nnue::QA);
  for (int j = 0; j < 2 * HIDDEN; ++j)
    net.outWeights[j] = toInt16(params[OUT_WEIGHTS + j], nnue::QB, nnue::MAX_OUTPUT_WEIGHT);
  net.outBias = nnue::quantise(params[OUT_BIAS], nnue::QA * nnue::QB);
}

int quantisedOutput(const QuantisedNetwork& net, const uint16_t* mover, int count) {
  int32_t acc[2][HIDDEN];
  for (int side = 0; side < 2; ++side) {
    for (int j = 0; j < HIDDEN; ++j) acc[side][j] = net.ftBiases[j];
    for (int i = 0; i < count; ++i) {
      const int f = side == 0 ? mover[i] : otherPerspective(mover[i]);
      const int16_t* row = net.ftWeights + size_t(f) * HIDDEN;
      for (int j = 0; j < HIDDEN; ++j) acc[side][j] += row[j];
    }
  }
  int64_t sum = 0;
  for (int side = 0; side < 2; ++side)
    for (int j = 0; j < HIDDEN; ++j) {
      const int64_t c = acc[side][j] < 0 ? 0 : acc[side][j] > nnue::QA ? nnue::QA : acc[side][j];
      sum += c * c * net.outWeights[side * HIDDEN + j];
    }
  const int64_t output = sum / nnue::QA + net.outBias;
  return int(output * nnue::OUTPUT_SCALE / (nnue::QA * nnue::QB));
}

uint32_t serialiseNetwork(const QuantisedNetwork& net, unsigned char* out) {
  unsigned char* p = out + sizeof(nnue::NetworkHeader);
  for (size_t i = 0; i < nnue::FT_WEIGHT_COUNT; ++i, p += 2) putLittle16(p, uint16_t(net.ftWeights[i]));
  for (int j = 0; j < HIDDEN; ++j, p += 2) putLittle16(p, uint16_t(net.ftBiases[j]));
  for (int j = 0; j < 2 * HIDDEN; ++j, p += 2) putLittle16(p, uint16_t(net.outWeights[j]));
  putLittle32(p, uint32_t(net.outBias));
  const uint32_t sum = nnue::checksum(out + sizeof(nnue::NetworkHeader), nnue::PARAMETER_BYTES);
  const uint32_t words[8] = {nnue::NETWORK_MAGIC,
                             nnue::NETWORK_VERSION,
                             nnue::INPUTS,
                             nnue::HIDDEN,
                             nnue::ACTIVATION_SCRELU,
                             nnue::QA,
                             nnue::QB,
                             sum};
  for (int i = 0; i < 8; ++i) putLittle32(out + 4 * i, words[i]);
  return sum;
}

bool writeNetworkFile(const char* path, const QuantisedNetwork& net, uint32_t& checksum) {
  std::vector<unsigned char> bytes(nnue::NETWORK_FILE_BYTES);
  checksum = serialiseNetwork(net, bytes.data());
  const std::string temporary = std::string(path) + ".writing";
  FILE* file = fopen(temporary.c_str(), "wb");
  if (!file) return false;
  const bool written = fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  if (fclose(file) != 0 || !written || rename(temporary.c_str(), path) != 0) {
    remove(temporary.c_str());
    return false;
  }
  return true;
}

}  // namespace train
