#include "search/search_perft.h"

#include <cstring>
#include <memory>

#include "board/hashkeys.h"
#include "board/movegen.h"
#include "eval/prepare.h"
#include "search/make.h"

namespace {

struct PerftRun {
  bool check;
  uint64_t mismatches;
  // With the network check: the accumulators along the line, as the search keeps them.
  nnue::NetworkPly* plies;
};

// `ply` is the node's distance from the root. With the network check, each move notes its
// features at the child's ply as the search's moves do, and the child's accumulator is brought
// up after its subtree (so that the first leaf below an interior node walks several plies up
// from the last computed one, and later siblings one) and compared with a refresh.
template <int Side>
uint64_t perftNode(SearchBoard& b, const NodeRecord& rec, const Position* reference, Move entryMove, int depth, int ply,
                   PerftRun& run) {
  constexpr int Other = 1 - Side;
  Move list[MOVE_LIST_SIZE];
  listSearchMoves<Side>(b, list, entryMove, rec.castling);
  uint64_t total = 0;
  for (const Move* e = list; *e != 0; ++e) {
    NodeRecord child = rec;
    int captured;
    if (run.plies) {
      nnue::NetworkPly& next = run.plies[ply + 1];
      next.computed = false;
      next.delta.added = next.delta.removed = 0;
      captured = playMove<Side>(b, *e, child, searchmake::FeatureNotes{&next.delta});
    } else {
      captured = playMove<Side>(b, *e, child);
    }
    if (!moveLeftKingAttacked<Side>(b, *e)) {
      if (run.check) {
        Position next = *reference;
        Move replies[MOVE_LIST_SIZE];
        const uint32_t r = makeSideMove(Side, replies, *e, &next);
        if (isIllegalEntry(r) || compareWithReference(b, child, next) != 0) ++run.mismatches;
        total += depth == 1 ? 1 : perftNode<Other>(b, child, &next, *e, depth - 1, ply + 1, run);
      } else {
        total += depth == 1 ? 1 : perftNode<Other>(b, child, nullptr, *e, depth - 1, ply + 1, run);
      }
      if (run.plies && !nnue::accumulatorFresh(nnue::updatedAccumulator(run.plies, ply + 1, b), b)) ++run.mismatches;
    }
    takeBackMove<Side>(b, *e, captured);
  }
  return total;
}

}  // namespace

int compareWithReference(const SearchBoard& b, const NodeRecord& rec, const Position& reference) {
  Position ref = reference;
  // The keys are computed on a copy, which leaves the caller's reference unchanged.
  computeHashKeys(ref);
  if (memcmp(b.pieceSquare, ref.pieceSquare, sizeof b.pieceSquare) != 0) return 1;
  if (memcmp(b.board, ref.board, sizeof b.board) != 0) return 2;
  if (memcmp(b.pieceKind, ref.pieceKind, sizeof b.pieceKind) != 0) return 3;
  if (memcmp(b.pieceValue, ref.pieceValue, sizeof b.pieceValue) != 0) return 4;
  if (memcmp(rec.castling, ref.castling, sizeof rec.castling) != 0) return 5;
  if (rec.pieceCount[0] != ref.pieceCount[0] || rec.pieceCount[1] != ref.pieceCount[1]) return 6;
  if (rec.pawnCount[0] != ref.pawnCount[0] || rec.pawnCount[1] != ref.pawnCount[1]) return 7;
  if (rec.materialBalance != ref.materialBalance) return 8;
  if (rec.nonPawnMaterial[0] != ref.nonPawnMaterial[0] || rec.nonPawnMaterial[1] != ref.nonPawnMaterial[1]) return 9;
  if (rec.hashIndex != ref.hashIndex || rec.hashLock[0] != ref.hashLock[0] || rec.hashLock[1] != ref.hashLock[1])
    return 10;
  if (rec.pawnHashIndex != ref.pawnHashIndex || rec.pawnHashLock[0] != ref.pawnHashLock[0] ||
      rec.pawnHashLock[1] != ref.pawnHashLock[1])
    return 11;
  // These sums are recounted from the search board, whose arrays already matched the reference
  // above.
  const BoardTally t = tallySearchBoard(b);
  if (rec.pieceSquareBalance != t.pieceSquareBalance) return 12;
  if (rec.pawnFileMask[0] != t.pawnFileMask[0] || rec.pawnFileMask[1] != t.pawnFileMask[1]) return 13;
  return 0;
}

uint64_t searchPerft(SearchBoard& board, const Position& root, int side, Move entryMove, int depth, bool check,
                     uint64_t* mismatches, bool checkNetwork) {
  Position keyed = root;
  computeHashKeys(keyed);
  NodeRecord record;
  loadSearchNode(keyed, board, record);
  std::unique_ptr<nnue::NetworkPly[]> plies;
  if (checkNetwork && depth > 0) {
    plies.reset(new nnue::NetworkPly[size_t(depth) + 1]);
    nnue::refreshAccumulator(plies[0].acc, board);
    plies[0].computed = true;
  }
  PerftRun run{check, 0, plies.get()};
  const uint64_t n = depth <= 0      ? 1
                     : side == WHITE ? perftNode<WHITE>(board, record, &keyed, entryMove, depth, 0, run)
                                     : perftNode<BLACK>(board, record, &keyed, entryMove, depth, 0, run);
  if (mismatches) *mismatches = run.mismatches;
  return n;
}
