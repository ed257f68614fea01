// The network evaluation's shape, feature index, quantisation and file layout: one code
// for the engine that reads a network and the trainer that writes one.
//
// Shape (768 -> HIDDEN) x 2 -> 1. Each side has an accumulator over 768 inputs (piece
// kind, colour and square seen from that side: its own men first, squares mirrored
// top-to-bottom for Black); the side to move's accumulator and then the other's go through
// SCReLU (clamp to [0, QA], square) into one output.
#pragma once
#include <cstddef>
#include <cstdint>

namespace nnue {

constexpr int INPUTS = 768;
constexpr int HIDDEN = 256;

// Quantisation: first-layer weights and biases times QA, output weights times QB, the
// output bias times QA * QB. Training keeps the first layer within +/- WEIGHT_CLIP and the
// output weights within +/- OUTPUT_WEIGHT_CLIP, so that a quantised output weight is at most
// 127 and its product with a clamped activation (at most QA) fits 16 bits. Output weights
// are small (a few tenths), so QB is as large as that bound allows: its step is their
// quantisation error.
constexpr int QA = 255;
constexpr int QB = 128;
constexpr float WEIGHT_CLIP = 1.98f;
constexpr int MAX_OUTPUT_WEIGHT = 127;
static_assert(MAX_OUTPUT_WEIGHT * QA <= 32767, "a clamped activation times an output weight fits 16 bits");
constexpr float OUTPUT_WEIGHT_CLIP = float(MAX_OUTPUT_WEIGHT) / QB;
// The float network's output is the score in units of OUTPUT_SCALE centipawns: the
// trainer's sigmoid(output) is the expected result, sigmoid(cp / OUTPUT_SCALE).
constexpr int OUTPUT_SCALE = 400;

// Activations the header may name; only SCReLU is read by this engine.
enum Activation : uint32_t { ACTIVATION_CRELU = 0, ACTIVATION_SCRELU = 1 };

// Piece kinds as the features number them (not the board's kinds).
enum FeatureKind : int { F_PAWN = 0, F_KNIGHT = 1, F_BISHOP = 2, F_ROOK = 3, F_QUEEN = 4, F_KING = 5 };

// Input index of a man of `colour` (0 White, 1 Black) and feature kind on `square`
// (a1 = 0 ... h8 = 63), seen from `perspective`'s side.
constexpr int featureIndex(int perspective, int colour, int kind, int square) {
  const int relativeSquare = perspective == 0 ? square : square ^ 56;
  return (colour == perspective ? 0 : 384) + kind * 64 + relativeSquare;
}

// The file: a header of eight little-endian 32-bit words, then the parameters as
// little-endian int16 in this order: first-layer weights [INPUTS][HIDDEN] (input-major),
// first-layer biases [HIDDEN], output weights [2 * HIDDEN] (the mover's half first), and
// the output bias as one int32.
constexpr uint32_t NETWORK_MAGIC = 0x4e4e5551;  // "QUNN" read as bytes
constexpr uint32_t NETWORK_VERSION = 1;

struct NetworkHeader {
  uint32_t magic;
  uint32_t version;
  uint32_t inputs;
  uint32_t hidden;
  uint32_t activation;
  uint32_t qa;
  uint32_t qb;
  uint32_t checksum;  // FNV-1a over the parameter bytes that follow the header
};
static_assert(sizeof(NetworkHeader) == 32, "the network header is eight words");

constexpr size_t FT_WEIGHT_COUNT = size_t(INPUTS) * HIDDEN;
constexpr size_t PARAMETER_BYTES = 2 * (FT_WEIGHT_COUNT + HIDDEN + 2 * HIDDEN) + 4;
constexpr size_t NETWORK_FILE_BYTES = sizeof(NetworkHeader) + PARAMETER_BYTES;

// FNV-1a, 32 bits.
inline uint32_t checksum(const unsigned char* bytes, size_t size) {
  uint32_t h = 2166136261u;
  for (size_t i = 0; i < size; ++i) {
    h ^= bytes[i];
    h *= 16777619u;
  }
  return h;
}

// A float parameter quantised by `scale` and rounded to the nearest integer.
inline int32_t quantise(float value, int scale) {
  const float v = value * float(scale);
  return int32_t(v >= 0 ? v + 0.5f : v - 0.5f);
}

}  // namespace nnue
