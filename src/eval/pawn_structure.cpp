#include "eval/pawn_structure.h"

#include <cstdlib>

#include "board/side_constants.h"
#include "eval/distance_tables.h"
#include "eval/pawn_cache.h"
#include "eval/phase.h"

namespace {

// Passed pawn bonuses by relative rank: files b..g, files a and h, and for each pawn
// of a run of adjacent passers after the first.
constexpr int PASSED_PAWN_BONUS[8] = {0, 20, 38, 58, 77, 153, 300, 0};
constexpr int EDGE_PASSED_PAWN_BONUS[8] = {0, 16, 30, 46, 61, 122, 240, 0};
constexpr int CONNECTED_PASSERS_BONUS[8] = {0, 0, 0, 14, 28, 43, 58, 0};

constexpr int BACKWARD_PAWN = 15;
constexpr int DOUBLED_PAWN = 30;
constexpr int PAWN_FILE_WEIGHT = 20;       // per point of the islands and isolated-files table
constexpr int UNSTOPPABLE_PER_RANK = 600;  // a passer the bare king cannot catch
constexpr int LONE_PAWN_WIN = 2000;        // king and pawn against king, the pawn out of reach
constexpr int LONE_PAWN_WIN_PER_RANK = 266;
constexpr int KING_IN_FRONT = 335;     // the stronger king two ranks in front of the other
constexpr int PROXIMITY_PER_RANK = 2;  // kings near the leading passers, scaled by its rank
constexpr int FEW_PIECES = 2;          // at most this many pieces: king proximity counts

inline int kingSquare(const SearchBoard& board, int side) { return board.pieceSquare[sideConstants[side].kingSlot]; }

// One side's pawns by file, in that side's relative ranks; 0 where it has no pawn.
struct PawnFiles {
  int front[8];  // relative rank of the most advanced pawn
  int rear[8];   // 7 minus the relative rank of the rearmost pawn
  int pawns;
  int files;
};

template <int Side>
PawnFiles pawnFiles(const SearchBoard& board) {
  const SideConstants& c = sideConstants[Side];
  PawnFiles p{};
  for (int slot = c.firstSlot + 8; slot < c.firstSlot + 16; ++slot) {
    const int sq = board.pieceSquare[slot];
    if (sq < 0 || board.pieceKind[slot] != c.pawnKind) continue;
    const int f = fileOf(sq), r = relativeRank(Side, sq);
    if (p.front[f] == 0) ++p.files;
    if (r > p.front[f]) p.front[f] = r;
    if (7 - r > p.rear[f]) p.rear[f] = 7 - r;
    ++p.pawns;
  }
  return p;
}

// True when a neighbouring file of f has its value `rank` in `a` (rank 0 means no pawn).
bool neighbourHas(const int* a, int f, int rank) {
  return rank != 0 && ((f > 0 && a[f - 1] == rank) || (f < 7 && a[f + 1] == rank));
}

int neighbourMax(const int* a, int f) {
  const int left = f > 0 ? a[f - 1] : 0, right = f < 7 ? a[f + 1] : 0;
  return left > right ? left : right;
}

// Files whose rearmost pawn has fallen behind the neighbouring pawns and cannot
// safely catch up with them.
int backwardPawns(const PawnFiles& own, const PawnFiles& opp) {
  int count = 0;
  for (int f = 0; f < 8; ++f) {
    const int v = own.rear[f];
    if (v == 0) continue;
    const int a = neighbourMax(own.rear, f);
    if (a == 0 || a >= v) continue;
    const int blocker = opp.front[f], ownAhead = 7 - own.front[f];
    // One rank behind: backward only when its step is blocked or attacked.
    if (v == a + 1 && blocker != v - 1 && ownAhead != v - 1 && !neighbourHas(opp.front, f, v - 2)) continue;
    // On its home rank with the neighbours on the fourth: backward only when the double step is hindered.
    if (a == 4 && v == 6 && blocker != 4 && blocker != 5 && ownAhead != 4 && ownAhead != 5 &&
        !neighbourHas(opp.front, f, 3))
      continue;
    ++count;
  }
  return count;
}

// Neither on its file nor beside it does an enemy pawn stand further up the board.
bool isPassed(const PawnFiles& own, const PawnFiles& opp, int f) {
  const int r = own.front[f];
  return r > opp.rear[f] && r >= neighbourMax(opp.rear, f);
}

// The defending king cannot reach a passer on relative rank r of file f before it
// promotes; the defender moving first (tempo 1) gains a rank.
template <int Side>
bool outsidePawnSquare(int king, int r, int f, int tempo) {
  return relativeRank(Side, king) < r - tempo || std::abs(fileOf(king) - f) > 7 - r + tempo;
}

// The passed pawns of one side, scored for that side, and its leading passer (0 = none).
struct Passers {
  int score;
  int leader;
};

template <int Side>
Passers passedPawns(const SearchBoard& board, const PawnFiles& own, const PawnFiles& opp, const NodeRecord& node,
                    int side) {
  constexpr int Other = 1 - Side;
  const bool defenderHasPieces = node.pieceCount[Other] > 0;
  const int tempo = side == Other ? 1 : 0;
  Passers out{0, 0};
  int leaderRank = 0, leaderFile = 0, run = 0;
  for (int f = 0; f <= 8; ++f) {
    if (f < 8 && isPassed(own, opp, f)) {
      const int r = own.front[f];
      if (!defenderHasPieces && outsidePawnSquare<Side>(kingSquare(board, Other), r, f, tempo))
        out.score += UNSTOPPABLE_PER_RANK * r;
      else out.score += f == 0 || f == 7 ? EDGE_PASSED_PAWN_BONUS[r] : PASSED_PAWN_BONUS[r];
      if (r >= leaderRank) leaderRank = r, leaderFile = f;
      ++run;
      continue;
    }
    if (run >= 2) out.score += (run - 1) * CONNECTED_PASSERS_BONUS[own.front[f - 1]];
    run = 0;
  }
  if (leaderRank > 0) out.leader = (Side == WHITE ? leaderRank : 7 - leaderRank) * 8 + leaderFile;
  return out;
}

// King and pawn against king: the won race, or the kings' standing when the defending
// king is in time; scored for Side, the side with the pawn.
struct LonePawn {
  bool won;
  int score;
};

template <int Side>
LonePawn lonePawnEnding(const SearchBoard& board, int side) {
  constexpr int Other = 1 - Side;
  const int first = sideConstants[Side].firstSlot + 8;
  int p = -1;
  for (int slot = first; slot < first + 8 && p < 0; ++slot) p = board.pieceSquare[slot];
  const int r = relativeRank(Side, p);
  const int attacker = kingSquare(board, Side), defender = kingSquare(board, Other);
  const int defenderToMove = side == Other ? 1 : 0;
  if (outsidePawnSquare<Side>(defender, r, fileOf(p), defenderToMove))
    return {true, LONE_PAWN_WIN_PER_RANK * r + LONE_PAWN_WIN};
  const int attackerRank = relativeRank(Side, attacker);
  const bool inFront = fileOf(attacker) == fileOf(defender) && relativeRank(Side, defender) - attackerRank == 2;
  if (!inFront) return {false, 0};
  int score = 0;
  if (r == 5) score += KING_IN_FRONT;
  if (r == 4 && attackerRank >= 5) score += KING_IN_FRONT;
  if (r <= 3 && attackerRank > r && defenderToMove) score += KING_IN_FRONT;
  return {false, score};
}

// Kings near a leading passer: its own king helps, the enemy king stops it.
template <int Side>
int kingProximity(const SearchBoard& board, int passer) {
  constexpr int Other = 1 - Side;
  if (passer == 0) return 0;
  return PROXIMITY_PER_RANK * relativeRank(Side, passer) *
         (squareDistance[kingSquare(board, Other)][passer] - squareDistance[kingSquare(board, Side)][passer]);
}

}  // namespace

int evaluatePawnStructure(const SearchBoard& board, PawnCacheUse& cache, const NodeRecord& node, int side,
                          int& whitePasser, int& blackPasser) {
  const PawnProbe probe{node.pawnHashIndex,
                        uint64_t(uint32_t(node.pawnHashLock[0])) | uint64_t(uint32_t(node.pawnHashLock[1])) << 32,
                        side,
                        kingSquare(board, WHITE),
                        kingSquare(board, BLACK),
                        node.pieceCount[WHITE],
                        node.pieceCount[BLACK]};
  PawnCacheResult cached;
  if (probePawnCache(cache, probe, cached)) {
    whitePasser = cached.whitePasser;
    blackPasser = cached.blackPasser;
    return cached.score;
  }

  const PawnFiles white = pawnFiles<WHITE>(board), black = pawnFiles<BLACK>(board);
  int p = BACKWARD_PAWN * (backwardPawns(black, white) - backwardPawns(white, black)) +
          DOUBLED_PAWN * ((black.pawns - black.files) - (white.pawns - white.files)) +
          PAWN_FILE_WEIGHT * pawnFileTable[(node.pawnFileMask[WHITE] << 8) | node.pawnFileMask[BLACK]];

  const Passers whitePassers = passedPawns<WHITE>(board, white, black, node, side);
  const Passers blackPassers = passedPawns<BLACK>(board, black, white, node, side);
  p += whitePassers.score - blackPassers.score;

  if (node.phase == PHASE_PAWN_ENDING) {
    if (node.pawnCount[WHITE] == 1 && node.pawnCount[BLACK] == 0) {
      const LonePawn lone = lonePawnEnding<WHITE>(board, side);
      if (lone.won) return lone.score;
      p += lone.score;
    } else if (node.pawnCount[BLACK] == 1 && node.pawnCount[WHITE] == 0) {
      const LonePawn lone = lonePawnEnding<BLACK>(board, side);
      if (lone.won) return -lone.score;
      p -= lone.score;
    }
  }

  if (node.pieceCount[WHITE] <= FEW_PIECES || node.pieceCount[BLACK] <= FEW_PIECES)
    p += kingProximity<WHITE>(board, whitePassers.leader) - kingProximity<BLACK>(board, blackPassers.leader);

  storePawnCache(cache, probe, {p, whitePassers.leader, blackPassers.leader});
  whitePasser = whitePassers.leader;
  blackPasser = blackPassers.leader;
  return p;
}
