// quillon-material-net OUTPUT: writes a network file whose score is the material balance with
// small placement terms (pawns forward, pieces central, the king at home), in the engine's
// piece values. It stands in for a trained network: the engine builds it in until one is
// dropped in its place (nets/default.nnue).
//
// How a network of squared clipped units scores a sum: a pair of hidden units starts at B and
// moves by +X and -X, X the weighted sum of the men seen from that side; while both stay
// within [0, QA], (B + X)^2 - (B - X)^2 = 4 * B * X, exactly linear. PAIRS pairs round the
// per-man weights with offsets spread over one step, so that their total keeps a fraction of a
// centipawn. The other side's half takes the same pairs with the opposite sign.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "eval/nnue_net.h"

namespace {

using namespace nnue;

constexpr int PAIRS = 64;          // hidden units 0 .. 2 * PAIRS - 1 carry the score; the rest stay 0
constexpr int UNIT_BIAS = 127;     // B: the middle of [0, QA]
constexpr int OUTPUT_WEIGHT = 4;   // W of each unit, signed by the unit's direction and half
// Centipawns of each feature kind: pawn, knight, bishop, rook, queen, king (the engine's
// material values: a pawn is 400 of its units).
constexpr double PIECE_CP[6] = {100, 300, 325, 550, 1100, 0};

// Distance of a square from the centre, 1 (d4, e4, d5, e5) to 7 (the corners).
int centreDistance(int sq) {
  const int f = sq & 7, r = sq >> 3;
  return (std::abs(2 * f - 7) + std::abs(2 * r - 7)) / 2;
}

// Centipawns of a man of `kind` on `sq`, as its own side sees the board (rank 0 its back rank).
double placementCp(int kind, int sq) {
  static constexpr double PAWN_RANK[8] = {0, 0, 4, 10, 20, 35, 60, 0};
  const int f = sq & 7, r = sq >> 3;
  switch (kind) {
    case F_PAWN: return PAWN_RANK[r] + ((f == 3 || f == 4) && (r == 3 || r == 4) ? 8 : 0);
    case F_KNIGHT: return 12 - 6 * centreDistance(sq);
    case F_BISHOP: return 6 - 3 * centreDistance(sq);
    case F_ROOK: return r == 6 ? 12 : 0;
    case F_QUEEN: return 4 - 2 * centreDistance(sq);
    default: return r == 0 ? (f == 1 || f == 2 || f == 6 ? 12 : 0) : -8 * (r < 3 ? r : 3);
  }
}

// Centipawns a feature adds to its perspective's sum: its own men count for it, the other
// side's (placed as that side sees them) against it.
double featureCp(int feature) {
  const bool own = feature < 384;
  const int kind = (feature % 384) / 64, sq = feature % 64;
  if (own) return PIECE_CP[kind] + placementCp(kind, sq);
  return -(PIECE_CP[kind] + placementCp(kind, sq ^ 56));
}

void putHalf(std::vector<unsigned char>& out, int value) {
  const uint16_t v = uint16_t(int16_t(value));
  out.push_back(uint8_t(v));
  out.push_back(uint8_t(v >> 8));
}

void putWord(std::vector<unsigned char>& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(uint8_t(v >> (8 * i)));
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    fprintf(stderr, "usage: quillon-material-net OUTPUT\n");
    return 2;
  }
  // cp = 8 * B * W * PAIRS * (units per cp) / QA * OUTPUT_SCALE / (QA * QB) for one centipawn.
  const double unitsPerCp =
      double(QA) * QA * QB / (8.0 * UNIT_BIAS * OUTPUT_WEIGHT * PAIRS * OUTPUT_SCALE);
  std::vector<unsigned char> parameters;
  for (int feature = 0; feature < INPUTS; ++feature) {
    const double x = featureCp(feature) * unitsPerCp;
    for (int unit = 0; unit < HIDDEN; ++unit) {
      int w = 0;
      if (unit < 2 * PAIRS) {
        const double offset = (unit / 2 + 0.5) / PAIRS - 0.5;
        w = int(std::floor(x + offset + 0.5));
        if (unit & 1) w = -w;
      }
      putHalf(parameters, w);
    }
  }
  for (int unit = 0; unit < HIDDEN; ++unit) putHalf(parameters, unit < 2 * PAIRS ? UNIT_BIAS : 0);
  for (int half = 0; half < 2; ++half) {
    for (int unit = 0; unit < HIDDEN; ++unit) {
      const int sign = (unit & 1 ? -1 : 1) * (half == 0 ? 1 : -1);
      putHalf(parameters, unit < 2 * PAIRS ? sign * OUTPUT_WEIGHT : 0);
    }
  }
  putWord(parameters, 0);  // output bias
  if (parameters.size() != PARAMETER_BYTES) {
    fprintf(stderr, "quillon-material-net: %zu parameter bytes, expected %zu\n", parameters.size(), PARAMETER_BYTES);
    return 1;
  }
  std::vector<unsigned char> file;
  const uint32_t header[8] = {NETWORK_MAGIC, NETWORK_VERSION, uint32_t(INPUTS), uint32_t(HIDDEN), ACTIVATION_SCRELU,
                              uint32_t(QA), uint32_t(QB), checksum(parameters.data(), parameters.size())};
  for (const uint32_t word : header) putWord(file, word);
  file.insert(file.end(), parameters.begin(), parameters.end());
  FILE* out = fopen(argv[1], "wb");
  if (!out || fwrite(file.data(), 1, file.size(), out) != file.size() || fclose(out) != 0) {
    fprintf(stderr, "quillon-material-net: cannot write %s\n", argv[1]);
    return 1;
  }
  return 0;
}
