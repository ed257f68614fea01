// The evaluation is colour-blind: a position and its colour mirror, built slot by
// slot, score the same for their side to move. Positions come from seeded random
// games, so that every phase is covered with men wherever play takes them.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "board/hashkeys.h"
#include "board/move_text.h"
#include "eval/draw_value.h"
#include "eval/evaluate.h"
#include "eval/pawn_cache.h"
#include "eval/phase.h"
#include "eval/prepare.h"
#include "eval_fixture.h"
#include "search/ttable.h"

namespace {

// Start positions of the walks: the opening, the move-generator test positions, tactical
// middlegames and a few endings with and without pawns.
const char* const SEEDS[] = {
    "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
    "r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq - 0 1",
    "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
    "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1",
    "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1",
    "rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ - 0 1",
    "2rr3k/pp3pp1/1nnqbN1p/3pN3/2pP4/2P3Q1/PPB4P/R4RK1 w - - 0 1",
    "8/7p/5k2/5p2/p1p2P2/Pr1pPK2/1P1R3P/8 b - - 0 1",
    "5rk1/1ppb3p/p1pb4/6q1/3P1p1r/2P1R2P/PP1BQ1P1/5RKN w - - 0 1",
    "2br2k1/2q3rn/p2NppQ1/2p1P3/Pp5R/4P3/1P3PPP/3R2K1 w - - 0 1",
    "3r1r1k/1p4pp/p4p2/8/1PQR4/6Pq/P3PP2/2R3K1 b - - 0 1",
    "r2q3r/ppp2k2/4nbp1/5Q1p/2P1NB2/8/PP3P1P/3RR1K1 w - - 0 1",
    "r6k/pp3p1p/2p1bp1q/b3p3/4Pnr1/2PP2NP/PP1Q1PPN/R2B2RK b - - 0 1",
    "8/5pk1/6p1/8/8/1P6/P4K2/8 b - - 0 1",
    "8/8/4k3/8/2P5/8/4K3/8 w - - 0 1",
    "4k3/8/8/8/8/8/8/1B2KN2 w - - 0 1",
    "3rk3/8/8/8/8/8/8/3QK3 w - - 0 1",
    "4k3/2b5/8/8/8/8/8/R3K3 w - - 0 1",
    "r3k3/8/8/8/8/8/8/R2BK3 b - - 0 1",
};
constexpr int WALKS_PER_SEED = 2;
constexpr int WALK_PLIES = 100;
constexpr int SAMPLE_EVERY = 5;  // plies between the positions kept
constexpr int DRAW_SCORE = 40;   // a draw value that is not 0, so that the caps show their side

// splitmix64: the same sequence on every platform.
struct Random {
  uint64_t state;
  uint32_t below(uint32_t n) {
    uint64_t z = (state += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return uint32_t((z ^ (z >> 31)) % n);
  }
};

struct Sample {
  Position position;  // prepared, with keys
  int side;
  int rootPieceCount[2], rootPawnCount[2];  // the walk's start: trading down shows
  std::string line;                         // seed and moves, to replay a failure
};

// Plays seeded random legal moves from each seed, a third of the time a capture when there is
// one, so that the games reach the endings; keeps every few positions.
std::vector<Sample> samplePositions() {
  std::vector<Sample> samples;
  Game& game = evalTestGame();
  Random random{20240601};
  for (const char* seed : SEEDS) {
    for (int walk = 0; walk < WALKS_PER_SEED; ++walk) {
      EXPECT_EQ(setupFromFen(game, seed), 0) << seed;
      Position start = game.position;
      prepareEvaluation(start);
      std::string line = seed;
      for (int ply = 0; ply < WALK_PLIES && game.resultState == RESULT_ON; ++ply) {
        if (ply % SAMPLE_EVERY == 0) {
          Sample s{game.position, game.sideToMove, {}, {}, line};
          exportPosition(game, s.position);
          s.position.phase = PHASE_OPENING;
          prepareEvaluation(s.position);
          computeHashKeys(s.position);
          memcpy(s.rootPieceCount, start.pieceCount, sizeof s.rootPieceCount);
          memcpy(s.rootPawnCount, start.pawnCount, sizeof s.rootPawnCount);
          samples.push_back(s);
        }
        Move legal[MOVE_LIST_SIZE], captures[MOVE_LIST_SIZE];
        uint32_t nLegal = 0, nCaptures = 0;
        for (const Move* e = game.moveList; *e != 0; ++e) {
          if (isIllegalEntry(*e)) continue;
          legal[nLegal++] = moveCode(*e);
          if (game.gameBoard.board[moveTo(*e)] != EMPTY || moveKind(*e) == MOVE_EN_PASSANT)
            captures[nCaptures++] = moveCode(*e);
        }
        if (nLegal == 0) break;
        const Move m =
            nCaptures > 0 && random.below(3) == 0 ? captures[random.below(nCaptures)] : legal[random.below(nLegal)];
        char text[8];
        coordinateText(m, text);
        line += std::string(" ") + text;
        if (makeGameMove(game, m) != GAME_GOES_ON) break;
      }
    }
  }
  return samples;
}

constexpr int mirrorKind(int kind) { return kind == WHITE_PAWN ? BLACK_PAWN : kind == BLACK_PAWN ? WHITE_PAWN : kind; }

// The colour mirror, slot by slot: slot i's man goes to slot i ^ 16 on the rank-mirrored
// square, the castling words and every per-colour word change places, the balances change
// sign and the keys are computed afresh.
Position mirrorPosition(const Position& p) {
  Position m = p;
  for (int slot = 0; slot < SLOT_COUNT; ++slot) {
    const int twin = slot ^ 16, sq = p.pieceSquare[slot];
    m.pieceSquare[twin] = sq < 0 ? -1 : sq ^ 56;
    m.pieceKind[twin] = mirrorKind(p.pieceKind[slot]);
    m.pieceValue[twin] = p.pieceValue[slot];
  }
  for (int sq = 0; sq < 64; ++sq) m.board[sq ^ 56] = p.board[sq] == EMPTY ? EMPTY : p.board[sq] ^ 16;
  m.castling[WHITE_SHORT] = p.castling[BLACK_SHORT];
  m.castling[BLACK_SHORT] = p.castling[WHITE_SHORT];
  m.castling[WHITE_LONG] = p.castling[BLACK_LONG];
  m.castling[BLACK_LONG] = p.castling[WHITE_LONG];
  for (int side = WHITE; side <= BLACK; ++side) {
    m.pieceCount[side] = p.pieceCount[1 - side];
    m.pawnCount[side] = p.pawnCount[1 - side];
    m.pawnFileMask[side] = p.pawnFileMask[1 - side];
    m.nonPawnMaterial[side] = p.nonPawnMaterial[1 - side];
  }
  m.tallyWhite = p.tallyBlack;
  m.tallyBlack = p.tallyWhite;
  m.materialBalance = -p.materialBalance;
  m.pieceSquareBalance = -p.pieceSquareBalance;
  computeHashKeys(m);
  return m;
}

// A pawn cache as freshly allocated, so that no entry stored for another position serves.
void emptyPawnCache() { clearPawnCache(); }

struct Tables {
  int32_t white[7][64], black[7][64];
};

Tables currentTables() {
  Tables t;
  memcpy(t.white, whitePieceSquare, sizeof t.white);
  memcpy(t.black, blackPieceSquare, sizeof t.black);
  return t;
}

// One colour's tables are the other's, rank-mirrored (the pawn rows by their own kinds).
bool tablesMirror(const Tables& a, const Tables& b) {
  for (int kind = KING; kind <= BLACK_PAWN; ++kind) {
    const bool whiteRow = kind != BLACK_PAWN, blackRow = kind != WHITE_PAWN;
    for (int sq = 0; sq < 64; ++sq) {
      if (whiteRow && a.white[kind][sq] != b.black[mirrorKind(kind)][sq ^ 56]) return false;
      if (blackRow && a.black[kind][sq] != b.white[mirrorKind(kind)][sq ^ 56]) return false;
    }
  }
  return true;
}

// Evaluates a prepared position as a search node would see it: the root phase, the walk's
// start as the root snapshot, the given tallies and the draw value counted for drawRootSide.
struct NodeInputs {
  int side;
  int rootPieceCount[2], rootPawnCount[2];
  int tallyWhite, tallyBlack;
  int drawRootSide;
};

int evaluateAt(const Position& p, const NodeInputs& in, NodeRecord& node) {
  loadSearchNode(p, evalBoard, node);
  node.tallyWhite = in.tallyWhite;
  node.tallyBlack = in.tallyBlack;
  memcpy(rootPieceCount, in.rootPieceCount, sizeof rootPieceCount);
  memcpy(rootPawnCount, in.rootPawnCount, sizeof rootPawnCount);
  setDrawValue(DRAW_SCORE, in.drawRootSide);
  emptyPawnCache();
  return evaluate(evalBoard, evalPawns, in.side, node);
}

NodeInputs mirrorInputs(const NodeInputs& in) {
  return NodeInputs{1 - in.side,
                    {in.rootPieceCount[BLACK], in.rootPieceCount[WHITE]},
                    {in.rootPawnCount[BLACK], in.rootPawnCount[WHITE]},
                    in.tallyBlack,
                    in.tallyWhite,
                    1 - in.drawRootSide};
}

// No term is exempt today. A term that favours one colour by design is to be listed here
// with the reason, and the comparison below told to skip the positions it touches.
TEST(Symmetry, MirroredPositionsScoreTheSameForTheirSideToMove) {
  ASSERT_TRUE(ensureTablesAllocated());
  const std::vector<Sample> samples = samplePositions();
  ASSERT_GE(samples.size(), 300u);
  int byPhase[6] = {};
  int failures = 0;
  Random random{7};
  for (const Sample& s : samples) {
    const Position mirror = mirrorPosition(s.position);
    // Tallies as a search builds them up, different for the two colours.
    const NodeInputs in{s.side,
                        {s.rootPieceCount[WHITE], s.rootPieceCount[BLACK]},
                        {s.rootPawnCount[WHITE], s.rootPawnCount[BLACK]},
                        int(random.below(4)),
                        int(random.below(4)),
                        WHITE};

    Position original = s.position;
    prepareEvaluation(original);
    const Tables originalTables = currentTables();
    NodeRecord node;
    const int score = evaluateAt(original, in, node);
    ++byPhase[node.phase];

    // Preparing the mirror gives the mirrored words and tables.
    Position prepared = mirror;
    prepareEvaluation(prepared);
    EXPECT_EQ(memcmp(&prepared, &mirror, sizeof prepared), 0) << s.line;
    EXPECT_TRUE(tablesMirror(currentTables(), originalTables)) << s.line;

    NodeRecord mirrorNode;
    const int mirrorScore = evaluateAt(mirror, mirrorInputs(in), mirrorNode);
    EXPECT_EQ(mirrorNode.phase, node.phase) << s.line;
    if (mirrorScore != score && ++failures <= 10)
      ADD_FAILURE() << "score " << score << ", mirrored " << mirrorScore << " (phase " << node.phase << ", side "
                    << s.side << "): " << s.line;
  }
  EXPECT_EQ(failures, 0) << "of " << samples.size() << " positions";
  for (int phase = PHASE_OPENING; phase <= PHASE_PAWNLESS_ENDING; ++phase)
    EXPECT_GE(byPhase[phase], 10) << "positions in phase " << phase;
  setDrawValue(0, WHITE);
}

}  // namespace
