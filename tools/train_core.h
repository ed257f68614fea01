// The trainer's pieces that stand alone: a training position's features, the training
// target, one position's forward and backward pass through the float network, and the
// quantised network with its file.
#pragma once
#include <cstddef>
#include <cstdint>

#include "eval/nnue_net.h"
#include "files/training_record.h"

namespace train {

constexpr int MAX_FEATURES = 32;

// The float network as one flat array: first-layer weights [INPUTS][HIDDEN], first-layer
// biases [HIDDEN], output weights [2 * HIDDEN] (the mover's half first), output bias.
constexpr size_t FT_WEIGHTS = 0;
constexpr size_t FT_BIASES = FT_WEIGHTS + nnue::FT_WEIGHT_COUNT;
constexpr size_t OUT_WEIGHTS = FT_BIASES + nnue::HIDDEN;
constexpr size_t OUT_BIAS = OUT_WEIGHTS + 2 * nnue::HIDDEN;
constexpr size_t PARAMETER_COUNT = OUT_BIAS + 1;

// Active inputs of a position seen from each side, in square order.
struct PositionFeatures {
  int count;
  uint16_t white[MAX_FEATURES];
  uint16_t black[MAX_FEATURES];
};
void positionFeatures(const TrainingPosition& pos, PositionFeatures& features);

// The same man's input seen from the other side: colours swap halves, ranks mirror. The
// map is its own inverse, so a trainer need only keep the mover's list.
constexpr int otherPerspective(int index) { return (index < 384 ? index + 384 : index - 384) ^ 56; }

// The expected result for the side to move: lambda * result + (1 - lambda) * sigmoid(score / OUTPUT_SCALE).
float trainingTarget(const TrainingPosition& pos, float lambda);

// One position's accumulators, kept between the forward and backward pass.
struct Scratch {
  alignas(64) float acc[2][nnue::HIDDEN];  // the mover's, then the other side's
};

// The network output y for a position given by the mover's feature list (sigmoid(y) is
// the expected result for the mover; y * OUTPUT_SCALE is centipawns).
float forward(const float* params, const uint16_t* mover, int count, Scratch& scratch);

// Forward and backward pass of one position: adds scale * d(sigmoid(y) - target)^2 / d(param)
// into grad and returns the squared error.
float accumulateGradient(const float* params, const uint16_t* mover, int count, float target, float scale, float* grad,
                         Scratch& scratch);

// The network as the engine reads it.
struct QuantisedNetwork {
  int16_t ftWeights[nnue::FT_WEIGHT_COUNT];
  int16_t ftBiases[nnue::HIDDEN];
  int16_t outWeights[2 * nnue::HIDDEN];
  int32_t outBias;
};
void quantiseNetwork(const float* params, QuantisedNetwork& net);

// The engine's integer evaluation of a position in centipawns, mover's view.
int quantisedOutput(const QuantisedNetwork& net, const uint16_t* mover, int count);

// The whole file, header and parameters, little-endian: NETWORK_FILE_BYTES into `out`.
// Returns the header checksum.
uint32_t serialiseNetwork(const QuantisedNetwork& net, unsigned char* out);
// Writes the file through a temporary beside it; false when it cannot be written.
bool writeNetworkFile(const char* path, const QuantisedNetwork& net, uint32_t& checksum);

}  // namespace train
