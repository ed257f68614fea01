// The network evaluation in the engine: the parameters in use, loading them from a file's
// bytes, the accumulators of the two perspectives and the output for the side to move.
#pragma once
#include <cstddef>
#include <cstdint>

#include "board/node.h"
#include "eval/nnue_net.h"

namespace nnue {

// The parameters as the file holds them. Output weights stay within +/- MAX_OUTPUT_WEIGHT
// (nnue_net.h); the loader refuses others.

struct Network {
  alignas(32) int16_t featureWeights[FT_WEIGHT_COUNT];  // [INPUTS][HIDDEN]
  alignas(32) int16_t featureBiases[HIDDEN];
  alignas(32) int16_t outputWeights[2 * HIDDEN];  // the mover's half first
  int32_t outputBias;
};

// The network in use: written only by the front end between searches (start-up, options,
// configuration), read by every search thread while a search runs.
extern Network network;

// Takes a network file's bytes as the network in use. A file of the wrong size, magic,
// version, shape, activation, quantisation, checksum or with an output weight out of range is
// refused: false, *reason says why, and the network in use stays as it was.
bool loadNetwork(const unsigned char* bytes, size_t size, const char** reason);
// The network built into the executable, as the build embedded it.
const unsigned char* defaultNetworkBytes();
size_t defaultNetworkSize();
// Takes the built-in network; false only when the build embedded a bad file.
bool loadDefaultNetwork(const char** reason);

// One accumulator a perspective: values[WHITE] sees the board from White's side, values[BLACK]
// from Black's.
struct alignas(32) Accumulator {
  int16_t values[2][HIDDEN];
};

// The features one move changed, as input rows of both perspectives. A feature noted the other
// way by the same move cancels (a promotion's pawn on its last square), so that a move adds at
// most two (the man's destination, the castling rook's) and removes at most two (origin, victim;
// the castling rook's corner).
constexpr int MAX_ADDED = 2;
constexpr int MAX_REMOVED = 2;
struct FeatureDelta {
  uint8_t added = 0, removed = 0;
  uint16_t add[MAX_ADDED][2];
  uint16_t remove[MAX_REMOVED][2];
};

// Feature kind of each board kind (KING .. BLACK_PAWN).
constexpr int featureKindOf[7] = {F_KING, F_QUEEN, F_ROOK, F_BISHOP, F_KNIGHT, F_PAWN, F_PAWN};

// Notes a feature the move adds (Added) or removes. One noted the other way by the same move
// cancels against it instead (a promotion's pawn on its last square).
template <bool Added>
inline void noteFeature(FeatureDelta& d, int colour, int boardKind, int sq) {
  static_assert(MAX_ADDED == MAX_REMOVED, "both lists have one shape");
  uint8_t& count = Added ? d.added : d.removed;
  uint8_t& otherCount = Added ? d.removed : d.added;
  uint16_t(&rows)[MAX_ADDED][2] = Added ? d.add : d.remove;
  uint16_t(&otherRows)[MAX_ADDED][2] = Added ? d.remove : d.add;
  const int kind = featureKindOf[boardKind];
  const uint16_t white = uint16_t(featureIndex(0, colour, kind, sq));
  for (int i = 0; i < otherCount; ++i) {
    if (otherRows[i][0] == white) {
      otherRows[i][0] = otherRows[otherCount - 1][0];
      otherRows[i][1] = otherRows[otherCount - 1][1];
      --otherCount;
      return;
    }
  }
  rows[count][0] = white;
  rows[count][1] = uint16_t(featureIndex(1, colour, kind, sq));
  ++count;
}
inline void noteAdded(FeatureDelta& d, int colour, int boardKind, int sq) {
  noteFeature<true>(d, colour, boardKind, sq);
}
inline void noteRemoved(FeatureDelta& d, int colour, int boardKind, int sq) {
  noteFeature<false>(d, colour, boardKind, sq);
}

// Both perspectives from the men on `board` (slots 0..15 White, 16..31 Black).
void refreshAccumulator(Accumulator& acc, const SearchBoard& board);
// `to` = `from` with the delta's features added and removed.
void applyDelta(const Accumulator& from, Accumulator& to, const FeatureDelta& delta);

// One ply of a search thread's line: the accumulator of the node there, whether it is
// computed, and the features the node's entry move changed.
struct NetworkPly {
  Accumulator acc;
  FeatureDelta delta;
  bool computed = false;
};

// Brings plies[ply] up to date with the board: forward by the deltas from the nearest
// computed ply below, or by a refresh when there is none; every ply on the way is computed.
const Accumulator& updatedAccumulator(NetworkPly* plies, int ply, const SearchBoard& board);

// The output sum before the output bias, sum over both halves of clamp(v, 0, QA)^2 * w, by
// the portable loop and by the AVX2 one (where the build has it and the processor runs it):
// the two give the same integer.
int64_t outputSumPortable(const int16_t* us, const int16_t* them, const int16_t* weights);
bool avx2Available();
int64_t outputSumAvx2(const int16_t* us, const int16_t* them, const int16_t* weights);

// The network's score of the accumulator pair for `side` to move, in the engine's unit (1/400
// pawn), from that side's view; not yet clamped or rounded.
int networkScore(const Accumulator& acc, int side);

// The debug build compares the line's accumulator with a fresh one at every evaluated node.
#ifdef QUILLON_CHECK_ACCUMULATOR
constexpr bool CHECK_ACCUMULATOR = true;
#else
constexpr bool CHECK_ACCUMULATOR = false;
#endif
// True when `acc` equals a refresh from `board`.
bool accumulatorFresh(const Accumulator& acc, const SearchBoard& board);
// Aborts with a message naming `where` when it does not.
void requireAccumulatorFresh(const Accumulator& acc, const SearchBoard& board, const char* where);

}  // namespace nnue
