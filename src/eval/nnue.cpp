#include "eval/nnue.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace nnue {

Network network;

namespace {

// The engine's unit is 1/400 pawn: four to a centipawn.
constexpr int UNITS_PER_CENTIPAWN = 4;

uint32_t readWord(const unsigned char* p) {
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

int16_t readHalf(const unsigned char* p) { return int16_t(uint16_t(p[0] | p[1] << 8)); }

// Reads `count` little-endian int16 at `p` into `out`; returns the bytes read.
size_t readHalves(const unsigned char* p, int16_t* out, size_t count) {
  for (size_t i = 0; i < count; ++i) out[i] = readHalf(p + 2 * i);
  return 2 * count;
}

// Null when the bytes hold a network this engine reads, else why not.
const char* networkFault(const unsigned char* bytes, size_t size) {
  if (size < NETWORK_FILE_BYTES) return "file too short";
  if (size > NETWORK_FILE_BYTES) return "file too long";
  const NetworkHeader h{readWord(bytes),      readWord(bytes + 4),  readWord(bytes + 8),  readWord(bytes + 12),
                        readWord(bytes + 16), readWord(bytes + 20), readWord(bytes + 24), readWord(bytes + 28)};
  if (h.magic != NETWORK_MAGIC) return "not a network file (wrong magic)";
  if (h.version != NETWORK_VERSION) return "unknown network version";
  if (h.inputs != uint32_t(INPUTS) || h.hidden != uint32_t(HIDDEN)) return "wrong network shape";
  if (h.activation != ACTIVATION_SCRELU) return "unsupported activation";
  if (h.qa != uint32_t(QA) || h.qb != uint32_t(QB)) return "wrong quantisation";
  const unsigned char* parameters = bytes + sizeof(NetworkHeader);
  if (checksum(parameters, PARAMETER_BYTES) != h.checksum) return "checksum mismatch";
  const unsigned char* outputs = parameters + 2 * (FT_WEIGHT_COUNT + HIDDEN);
  for (int i = 0; i < 2 * HIDDEN; ++i) {
    const int w = readHalf(outputs + 2 * i);
    if (w > MAX_OUTPUT_WEIGHT || w < -MAX_OUTPUT_WEIGHT) return "output weight out of range";
  }
  return nullptr;
}

inline void addRow(int16_t* values, const int16_t* row) {
  for (int i = 0; i < HIDDEN; ++i) values[i] = int16_t(values[i] + row[i]);
}

inline void subtractRow(int16_t* values, const int16_t* row) {
  for (int i = 0; i < HIDDEN; ++i) values[i] = int16_t(values[i] - row[i]);
}

inline const int16_t* featureRow(int index) { return network.featureWeights + size_t(index) * HIDDEN; }

using OutputSum = int64_t (*)(const int16_t*, const int16_t*, const int16_t*);

// Picked once: the AVX2 loop when the processor runs it.
const OutputSum outputSum = avx2Available() ? outputSumAvx2 : outputSumPortable;

}  // namespace

bool loadNetwork(const unsigned char* bytes, size_t size, const char** reason) {
  const char* fault = networkFault(bytes, size);
  if (fault) {
    if (reason) *reason = fault;
    return false;
  }
  const unsigned char* p = bytes + sizeof(NetworkHeader);
  p += readHalves(p, network.featureWeights, FT_WEIGHT_COUNT);
  p += readHalves(p, network.featureBiases, HIDDEN);
  p += readHalves(p, network.outputWeights, 2 * HIDDEN);
  network.outputBias = int32_t(readWord(p));
  return true;
}

bool loadDefaultNetwork(const char** reason) {
  return loadNetwork(defaultNetworkBytes(), defaultNetworkSize(), reason);
}

void refreshAccumulator(Accumulator& acc, const SearchBoard& board) {
  for (int perspective = WHITE; perspective <= BLACK; ++perspective)
    memcpy(acc.values[perspective], network.featureBiases, sizeof acc.values[perspective]);
  for (int slot = 0; slot < SLOT_COUNT; ++slot) {
    const int sq = board.pieceSquare[slot];
    if (sq < 0) continue;
    const int colour = slot < 16 ? WHITE : BLACK, kind = featureKindOf[board.pieceKind[slot]];
    for (int perspective = WHITE; perspective <= BLACK; ++perspective)
      addRow(acc.values[perspective], featureRow(featureIndex(perspective, colour, kind, sq)));
  }
}

void applyDelta(const Accumulator& from, Accumulator& to, const FeatureDelta& delta) {
  for (int perspective = WHITE; perspective <= BLACK; ++perspective) {
    int16_t* values = to.values[perspective];
    memcpy(values, from.values[perspective], sizeof to.values[perspective]);
    for (int i = 0; i < delta.added; ++i) addRow(values, featureRow(delta.add[i][perspective]));
    for (int i = 0; i < delta.removed; ++i) subtractRow(values, featureRow(delta.remove[i][perspective]));
  }
}

const Accumulator& updatedAccumulator(NetworkPly* plies, int ply, const SearchBoard& board) {
  NetworkPly& top = plies[ply];
  if (top.computed) return top.acc;
  int base = ply;
  while (base > 0 && !plies[base].computed) --base;
  if (!plies[base].computed) {
    refreshAccumulator(top.acc, board);
  } else {
    for (int q = base + 1; q <= ply; ++q) {
      applyDelta(plies[q - 1].acc, plies[q].acc, plies[q].delta);
      plies[q].computed = true;
    }
  }
  top.computed = true;
  return top.acc;
}

int64_t outputSumPortable(const int16_t* us, const int16_t* them, const int16_t* weights) {
  int64_t sum = 0;
  for (int half = 0; half < 2; ++half) {
    const int16_t* values = half == 0 ? us : them;
    const int16_t* w = weights + half * HIDDEN;
    for (int i = 0; i < HIDDEN; ++i) {
      const int v = values[i] < 0 ? 0 : values[i] > QA ? QA : values[i];
      sum += int64_t(v * w[i]) * v;
    }
  }
  return sum;
}

int networkScore(const Accumulator& acc, int side) {
  const int64_t sum = outputSum(acc.values[side], acc.values[1 - side], network.outputWeights);
  const int64_t output = sum / QA + network.outputBias;
  return int(output * (OUTPUT_SCALE * UNITS_PER_CENTIPAWN) / (QA * QB));
}

bool accumulatorFresh(const Accumulator& acc, const SearchBoard& board) {
  Accumulator fresh;
  refreshAccumulator(fresh, board);
  return memcmp(fresh.values, acc.values, sizeof fresh.values) == 0;
}

void requireAccumulatorFresh(const Accumulator& acc, const SearchBoard& board, const char* where) {
  if (accumulatorFresh(acc, board)) return;
  fprintf(stderr, "network accumulator differs from a refresh at %s\n", where);
  abort();
}

}  // namespace nnue
