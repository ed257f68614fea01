/*
 * Checks how a position becomes a score: the phase it falls into, the terms that then apply, and
 * the closing steps of draw cap, rounding and bound. loadFen has to run first, because it fills
 * the shared evalBoard and the node that the phase, evaluation and term functions read; evaluate
 * also writes the phase back into that node. Draw tests set the global draw value through a
 * DrawSettings object, which resets it to zero at the end of its scope, and trade tests edit the
 * global root counts directly. Colour symmetry is checked by loading the mirrorFen twin and
 * expecting values from White's view to change sign.
 */
#include <gtest/gtest.h>

#include <string>

#include "eval/endgame.h"
#include "eval/evaluate.h"
#include "eval/phase.h"
#include "eval_fixture.h"

namespace {

const char* const START = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";

TEST(Phase, FollowsDevelopmentThenMaterial) {
  struct Case {
    const char* fen;
    int phase;
  };
  // Neighbouring cases mark the borders. Six pawns a side is still the middlegame, and the same
  // pieces with five a side are in the late middlegame. A board without pawns is not enough for
  // the pawnless phase: two rooks, bishop and knight against two rooks still count as an endgame.
  const Case cases[] = {
      {START, PHASE_OPENING},
      // Minor pieces out and both kings castled, every man still on the board.
      {"r1bq1rk1/pppp1ppp/2n2n2/2b1p3/2B1P3/2N2N2/PPPP1PPP/R1BQ1RK1 w - - 0 1", PHASE_MIDDLEGAME},
      {"r2q1rk1/pp3ppp/2n1b3/3p4/3P4/2N1B3/PP3PPP/R2Q1RK1 b - - 0 1", PHASE_MIDDLEGAME},
      {"r2q1rk1/pp4pp/2n1b3/3p4/3P4/2N1B3/PP4PP/R2Q1RK1 b - - 0 1", PHASE_LATE_MIDDLEGAME},
      {"r2q1k1r/pppppppp/8/8/8/8/PPPPPPPP/R2Q1K1R w - - 0 1", PHASE_ENDGAME},
      {"4k3/8/8/8/8/8/4P3/R3K3 w - - 0 1", PHASE_ENDGAME},
      {"r2k3r/8/8/8/8/8/8/RR1K2NB w - - 0 1", PHASE_ENDGAME},
      {"8/5k2/8/3p4/8/2P5/4K3/8 b - - 0 1", PHASE_PAWN_ENDING},
      {"3rk3/8/8/8/8/8/8/3QK3 w - - 0 1", PHASE_PAWNLESS_ENDING},
      {"4k3/8/8/8/8/8/8/4K3 w - - 0 1", PHASE_PAWNLESS_ENDING},
  };
  for (const Case& c : cases) {
    NodeRecord node;
    loadFen(c.fen, node);
    // The stored phase is an input as well as a result, so it has to start at the opening for the
    // opening test to be made at all.
    node.phase = PHASE_OPENING;
    EXPECT_EQ(computePhase(evalBoard, node), c.phase) << c.fen;
    EXPECT_EQ(node.phase, c.phase) << c.fen;
    // computePhase has just stored its answer here. Without the reset, the check after evaluate
    // could pass on that leftover value.
    node.phase = PHASE_OPENING;
    evaluate(evalBoard, evalPawns, WHITE, node);
    EXPECT_EQ(node.phase, c.phase) << c.fen;
  }
}

// The opening is considered only while the node still holds the opening phase, so a line that has
// left it cannot fall back when pieces return home. The start position shows this: its men would
// otherwise make it an opening.
TEST(Phase, StoredPhaseSkipsTheOpeningTest) {
  NodeRecord node;
  loadFen(START, node);
  node.phase = PHASE_MIDDLEGAME;  // pieces back home below a middlegame node
  EXPECT_EQ(computePhase(evalBoard, node), PHASE_MIDDLEGAME);
  node.phase = PHASE_ENDGAME;
  // A stored endgame does not stick: with full material on the board the phase goes back to the
  // middlegame, though not to the opening.
  EXPECT_EQ(computePhase(evalBoard, node), PHASE_MIDDLEGAME);
  // Four minors home and no right left: 4 is not enough for the opening; one right more is.
  loadFen("r1bqkb1r/pppppppp/2n2n2/8/8/2N2N2/PPPPPPPP/R1BQKB1R w - - 0 1", node);
  for (int32_t& c : node.castling) c = CASTLE_LOST;
  node.phase = PHASE_OPENING;
  EXPECT_EQ(computePhase(evalBoard, node), PHASE_MIDDLEGAME);
  node.castling[BLACK_LONG] = CASTLE_ALLOWED;
  // The call above stored the middlegame, which would skip the opening test and hide the effect of
  // the added right.
  node.phase = PHASE_OPENING;
  EXPECT_EQ(computePhase(evalBoard, node), PHASE_OPENING);
}

TEST(PawnlessEnding, DrawsReturnTheWhiteDrawValue) {
  const char* const draws[] = {
      "4k3/8/8/8/8/8/8/1N2K1N1 w - - 0 1",  // two knights
      "1n2k1n1/8/8/8/8/8/8/4K3 w - - 0 1",
      "4k3/8/8/8/8/8/8/4KB2 w - - 0 1",  // lone minor
      "4k1n1/8/8/8/8/8/8/4K3 b - - 0 1",
      "4k3/8/8/8/8/8/8/4K3 w - - 0 1",  // bare kings
  };
  for (const char* fen : draws) {
    NodeRecord node;
    loadFen(fen, node);
    for (int rootSide = WHITE; rootSide <= BLACK; ++rootSide) {
      // The draw value is given from the root side's view, so both root sides are tried with the
      // same 100.
      DrawSettings draw(100, rootSide);
      // With Black at the root, a draw worth 100 to Black is worth -100 to White. Both are
      // multiples of 4, so evaluate's rounding leaves them unchanged.
      const int white = rootSide == WHITE ? 100 : -100;
      EXPECT_EQ(evaluatePawnlessEnding(evalBoard, node), white) << fen;
      EXPECT_EQ(evaluate(evalBoard, evalPawns, WHITE, node), white) << fen;
      EXPECT_EQ(evaluate(evalBoard, evalPawns, BLACK, node), -white) << fen;
    }
  }
}

TEST(PawnlessEnding, StrongerSideDrivesTheKing) {
  struct Case {
    const char* fen;
    int value;
  };
  // A step between the kings costs 1, and a step of the weaker king from the edge or the corner
  // costs 2. With the kings on e1 and d5 they are 4 apart and d5 is 3 steps from the edge, giving
  // 4400 - 4 - 6. In the last case b7 is 6 steps from both a1 and h8, hence the 12.
  const Case cases[] = {
      {"r3k3/8/8/8/8/8/8/R3K3 w - - 0 1", 0},        // level: 0, not the draw value
      {"4k3/8/8/8/8/8/8/3QK3 w - - 0 1", 4400 - 7},  // queen: king distance, king on the edge
      {"8/8/8/3k4/8/8/8/2Q1K3 w - - 0 1", 4400 - 4 - 6},
      {"8/8/8/3k4/8/8/8/R1Q1K3 w - - 0 1", 6600 - 6},       // two heavy pieces: the edge alone
      {"8/8/8/8/3K4/8/1k3B2/5B2 w - - 0 1", 2880 - 2 - 2},  // bishop pair: any corner
      // Bishop and knight: the corners of the bishop's colour.
      {"8/1k6/8/3K4/8/8/4B3/6N1 w - - 0 1", 2840 - 2 - 2},   // light bishop: a8 and h1
      {"8/1k6/8/3K4/8/4B3/8/6N1 w - - 0 1", 2840 - 2 - 12},  // dark bishop: a1 and h8
  };
  for (const Case& c : cases) {
    NodeRecord node;
    loadFen(c.fen, node);
    {
      // A draw value other than 0 makes the level rook case fail if it is scored as a draw.
      DrawSettings draw(100, WHITE);
      EXPECT_EQ(evaluatePawnlessEnding(evalBoard, node), c.value) << c.fen;
    }
    const std::string twin = mirrorFen(c.fen);
    loadFen(twin.c_str(), node);
    DrawSettings draw(100, WHITE);
    EXPECT_EQ(evaluatePawnlessEnding(evalBoard, node), -c.value) << twin;
  }
}

TEST(Evaluate, PawnlessScoreIgnoresTalliesAndTradeDown) {
  NodeRecord node;
  loadFen("8/8/8/3k4/8/8/8/2Q1K3 w - - 0 1", node);
  const int base = evaluate(evalBoard, evalPawns, WHITE, node);
  EXPECT_EQ(base, 4388);  // 4390 rounded down to a multiple of 4
  // A single tally is worth about 40 in positions with pawns, so 50 of them, or pieces seemingly
  // traded since the root, would move the score far beyond rounding.
  node.tallyWhite = 50;
  rootPieceCount[BLACK] = 5;
  EXPECT_EQ(evaluate(evalBoard, evalPawns, WHITE, node), base);
}

TEST(Evaluate, EndingBlends) {
  // Rook and pawn against a bare king: M 2600, S 0, lone pawn W 16 x (6 - 1), P -10 (passer 20,
  // lone file -40, kings 2 x (6 - 1)); 2600 + 5 x (-10 - 2 + 80) / 4 = 2685, rounded to 2684.
  NodeRecord node;
  // The -2 in the sum above is the quarter bonus on P: -10 / 4 cut toward zero. The placement S
  // would get the same bonus but is 0 here, which the next check pins down.
  loadFen("4k3/8/8/8/8/8/4P3/R3K3 w - - 0 1", node);
  EXPECT_EQ(node.pieceSquareBalance, 0);
  EXPECT_EQ(evaluate(evalBoard, evalPawns, WHITE, node), 2684);
  EXPECT_EQ(node.phase, PHASE_ENDGAME);
  // Pawn ending: pawns and placement enter without their quarter bonus; P 29 (passer 77, lone
  // file -40, kings 2 x 4 x (3 - 4)); 400 + 5 x (29 + 40) / 4 = 486, rounded to 484.
  loadFen("4k3/8/8/4P3/8/8/8/4K3 w - - 0 1", node);
  EXPECT_EQ(node.pieceSquareBalance, 40);
  // The division truncates as well: 5 x 69 = 345, and 345 / 4 gives 86.
  EXPECT_EQ(evaluate(evalBoard, evalPawns, WHITE, node), 484);
  EXPECT_EQ(node.phase, PHASE_PAWN_ENDING);
}

TEST(Evaluate, DrawCapsForSidesThatCannotWin) {
  struct Case {
    const char* fen;
    int cap;
  };  // cap: +1 White capped, -1 Black capped, 0 none
  const Case cases[] = {
      {"4k3/p7/8/8/8/8/8/4KB2 w - - 0 1", +1},     // bishop only
      {"4k3/p7/8/8/8/8/8/1N2K1N1 w - - 0 1", +1},  // two knights
      {"4k3/p7/8/8/8/8/8/4K1N1 w - - 0 1", +1},    // knight only
      {"4k3/p7/8/8/8/8/8/1R2K1N1 w - - 0 1", 0},   // rook and knight win
      {"4k3/p7/8/8/8/8/8/2B1KB2 w - - 0 1", 0},    // bishop pair wins
      {"4k1n1/8/8/8/8/8/P7/4K3 w - - 0 1", -1},   {"2b1k3/8/8/8/8/8/P7/4K3 b - - 0 1", -1},
  };
  for (const Case& c : cases) {
    NodeRecord node;
    loadFen(c.fen, node);
    for (int rootSide = WHITE; rootSide <= BLACK; ++rootSide) {
      DrawSettings draw(100, rootSide);
      // A capped score must follow the draw value to either sign, so a cap fixed at zero would
      // fail here.
      const int white = rootSide == WHITE ? 100 : -100;
      const int v = evaluate(evalBoard, evalPawns, WHITE, node);
      // Only whether the cap is zero matters to the check. The capped side is more than the draw
      // value ahead on material, so the cap brings the score to exactly that value.
      if (c.cap != 0) {
        EXPECT_EQ(v, white) << c.fen;
      } else {
        // The bound leaves room for positional terms: the bishop pair is worth 2880 against a pawn
        // of 400, about 2480, while a wrongly applied cap would give 100 or -100.
        EXPECT_GT(v, 2000) << c.fen;
      }
    }
  }
}

TEST(Evaluate, RoundsTowardZeroToMultiplesOfFour) {
  NodeRecord node;
  // Bare kings score exactly the draw value, which lets the test feed any number into the
  // rounding.
  loadFen("4k3/8/8/8/8/8/8/4K3 w - - 0 1", node);
  struct Case {
    int draw, white;
  };
  // Rounding toward zero keeps the two views exact opposites: 5 becomes 4 and -5 becomes -4.
  // Rounding down would turn -5 into -8 and break the check for Black.
  const Case cases[] = {{-5, -4}, {5, 4}, {-3, 0}, {3, 0}, {-8, -8}, {7, 4}};
  for (const Case& c : cases) {
    DrawSettings draw(c.draw, WHITE);
    EXPECT_EQ(evaluate(evalBoard, evalPawns, WHITE, node), c.white) << c.draw;
    EXPECT_EQ(evaluate(evalBoard, evalPawns, BLACK, node), -c.white) << c.draw;
  }
}

TEST(Evaluate, ScoreStaysOutOfTheMateRange) {
  // Nine queens and every other White piece against a bare king.
  const char* const heap = "K6k/8/8/NN6/B1B5/RR6/Q1QQ4/1QQQQQQ1 w - - 0 1";
  NodeRecord node;
  loadFen(heap, node);
  // The material alone exceeds the range of a signed 16-bit number, so the sum must be bounded
  // before it is stored in anything that narrow.
  EXPECT_GT(node.materialBalance, 32767);
  EXPECT_EQ(evaluate(evalBoard, evalPawns, WHITE, node), SCORE_STATIC_BOUND);
  EXPECT_EQ(evaluate(evalBoard, evalPawns, BLACK, node), -SCORE_STATIC_BOUND);
  const std::string twin = mirrorFen(heap);
  loadFen(twin.c_str(), node);
  EXPECT_EQ(evaluate(evalBoard, evalPawns, BLACK, node), SCORE_STATIC_BOUND);
  // An out-of-range draw score is bounded the same way.
  loadFen("4k3/8/8/8/8/8/8/4K3 w - - 0 1", node);
  for (int rootSide = WHITE; rootSide <= BLACK; ++rootSide) {
    DrawSettings draw(100000, rootSide);
    // The draw score is positive for the root side, so that side sees the upper bound whichever
    // colour it has; only the White view below changes sign.
    EXPECT_EQ(evaluate(evalBoard, evalPawns, rootSide, node), SCORE_STATIC_BOUND);
    EXPECT_EQ(whiteDrawValue(), rootSide == WHITE ? SCORE_STATIC_BOUND : -SCORE_STATIC_BOUND);
  }
  DrawSettings draw(-100000, WHITE);
  EXPECT_EQ(evaluate(evalBoard, evalPawns, WHITE, node), -SCORE_STATIC_BOUND);
}

TEST(Evaluate, TradeDownAndTalliesWhenAhead) {
  // White a knight up; Black's twin a knight up.
  const char* const fen = "r1bqkb1r/pppppppp/5n2/8/8/2N2N2/PPPPPPPP/R1BQKB1R w KQkq - 0 1";
  for (int strong = WHITE; strong <= BLACK; ++strong) {
    const std::string text = strong == WHITE ? std::string(fen) : mirrorFen(fen);
    const int weak = 1 - strong;
    NodeRecord node;
    loadFen(text.c_str(), node);
    const int base = evaluate(evalBoard, evalPawns, strong, node);
    // Raising the root count has the same effect as removing a piece from the board, but leaves
    // material and placement alone, so the difference from base is the trade term by itself.
    rootPieceCount[weak] += 1;  // one piece traded since the root
    // Both scores are rounded to multiples of 4, so their difference can miss the true term by up
    // to 3. The 50 expected below can never be met exactly, only as 48 or 52.
    EXPECT_NEAR(evaluate(evalBoard, evalPawns, strong, node) - base, 100, 4) << text;
    rootPawnCount[strong] += 1;  // and one of the strong side's pawns
    EXPECT_NEAR(evaluate(evalBoard, evalPawns, strong, node) - base, 50, 4) << text;
    rootPieceCount[weak] -= 1;  // the pawn alone counts only with a piece trade
    EXPECT_NEAR(evaluate(evalBoard, evalPawns, strong, node) - base, 0, 4) << text;
    rootPawnCount[strong] -= 1;
    // The tallies are changed on a copy, so that the second check starts again from the untouched
    // node.
    NodeRecord tallied = node;
    (strong == WHITE ? tallied.tallyWhite : tallied.tallyBlack) += 1;
    EXPECT_NEAR(evaluate(evalBoard, evalPawns, strong, tallied) - base, 40, 4) << text;
    tallied = node;
    (strong == WHITE ? tallied.tallyBlack : tallied.tallyWhite) += 2;
    EXPECT_NEAR(evaluate(evalBoard, evalPawns, strong, tallied) - base, -80, 4) << text;
  }
  // Level material: no trade-down term.
  NodeRecord node;
  loadFen(START, node);
  const int base = evaluate(evalBoard, evalPawns, WHITE, node);
  rootPieceCount[BLACK] += 1;
  rootPieceCount[WHITE] += 1;
  EXPECT_EQ(evaluate(evalBoard, evalPawns, WHITE, node), base);
}

TEST(Evaluate, MirroredTwinsScoreAlikeForTheSideToMove) {
  const char* const fens[] = {
      START,
      "r1bqkb1r/pppp1ppp/2n2n2/4p3/2B1P3/5N2/PPPP1PPP/RNBQK2R w KQkq - 4 4",
      "r1bq1rk1/pppp1ppp/2n2n2/2b1p3/2B1P3/2N2N2/PPPP1PPP/R1BQ1RK1 b - - 0 1",
      "r4rk1/pp3ppp/2n5/3p4/3P4/2N5/PP3PPP/R4RK1 b - - 0 1",
      "2r3k1/5ppp/8/1P6/8/8/5PPP/3R2K1 w - - 0 1",
      "4k3/8/8/8/8/8/4P3/R3K3 w - - 0 1",
      "3b2k1/pp4pp/8/8/4K3/8/PPP3PP/5B2 b - - 0 1",
      "8/5k2/8/3p4/8/2P5/4K3/8 b - - 0 1",
      "8/1k6/8/3K4/8/8/4B3/6N1 w - - 0 1",
      "3rk3/8/8/8/8/8/8/3QK3 b - - 0 1",
      "4k3/p7/8/8/8/8/8/4KB2 w - - 0 1",
      "K6k/8/8/NN6/B1B5/RR6/Q1QQ4/1QQQQQQ1 w - - 0 1",
  };
  for (const char* fen : fens) {
    NodeRecord node;
    const int side = loadFen(fen, node);
    int score, other;
    {
      // The draw value is set for the side to move here and for the twin's side below. Left with
      // one colour, it would change sign between the twins and the drawn or capped positions would
      // differ.
      DrawSettings draw(100, side);
      score = evaluate(evalBoard, evalPawns, side, node);
      other = evaluate(evalBoard, evalPawns, 1 - side, node);
    }
    EXPECT_EQ(score % 4, 0) << fen;
    EXPECT_EQ(other, -score) << fen;
    const std::string twin = mirrorFen(fen);
    NodeRecord mirrored;
    const int twinSide = loadFen(twin.c_str(), mirrored);
    ASSERT_EQ(twinSide, 1 - side) << twin;
    // The balances are kept from White's view and change sign in the twin, while evaluate answers
    // for the side to move and must give the same score.
    EXPECT_EQ(mirrored.materialBalance, -node.materialBalance) << twin;
    EXPECT_EQ(mirrored.pieceSquareBalance, -node.pieceSquareBalance) << twin;
    DrawSettings draw(100, twinSide);
    EXPECT_EQ(evaluate(evalBoard, evalPawns, twinSide, mirrored), score) << twin;
    EXPECT_EQ(mirrored.phase, node.phase) << twin;
  }
}

// Changes of M, P and W made by the phase-3 terms.
struct TermDeltas {
  int material, pawns, positional;
};

// Applies the endgame terms alone, without evaluate's blending, caps or rounding. The passers are
// square numbers with 0 for none, which is free for this use because 0 is a1, where no pawn can
// stand.
TermDeltas endgameDeltas(const char* fen, int side, int whitePasser, int blackPasser) {
  NodeRecord node;
  loadFen(fen, node);
  // The material starts at the node's balance rather than at zero, so it is subtracted again below
  // to leave just the change.
  EndgameScores scores{node.materialBalance, 0, 0};
  applyEndgameTerms(evalBoard, node, side, whitePasser, blackPasser, scores);
  return {scores.material - node.materialBalance, scores.pawns, scores.positional};
}

TEST(EndgameTerms, EachTermAndItsMirror) {
  struct Case {
    const char* what;
    const char* fen;
    int side;
    const char *whitePasser, *blackPasser;  // "" for none
    TermDeltas deltas;
  };
  // Many of the positional values contain the lone-pawn term, 16 x (enemy king's distance - own
  // king's distance) to the pawn. For the h2 pawn that is 16 x (6 - 3) = 48. For the passer on a6
  // with kings on e1 and h8 it is 16 x (7 - 5) = 32, and with the black king on d8 it is 16 x (3 -
  // 5) = -32. The tempo case and the one after it share a board and differ only in the side to
  // move, which decides the 3000.
  const Case cases[] = {
      {"lone pawn", "8/8/8/8/8/2k5/4P3/4K3 w - - 0 1", WHITE, "", "", {0, 0, 16}},
      // The pawn is measured, not a promoted piece in a lower pawn slot.
      {"lone pawn beside a promoted piece", "4k3/8/8/8/8/8/7P/NNN1K3 w - - 0 1", WHITE, "", "", {0, 0, 48}},
      {"rook pawn, bishop of its corner", "4k3/8/8/8/8/8/P7/4KB2 w - - 0 1", WHITE, "", "", {0, 0, 80 + 32}},
      {"rook pawn, wrong bishop", "4k3/8/8/8/8/4B3/P7/4K3 w - - 0 1", WHITE, "", "", {0, 0, 32}},
      {"one piece each, kings close", "3b4/pp4pp/4k3/8/4K3/8/PPP3PP/5B2 w - - 0 1", WHITE, "", "", {0, 0, -80}},
      {"one piece each, bishop against knight", "4k1n1/pp6/8/8/8/8/PP6/4KB2 w - - 0 1", WHITE, "", "", {0, 0, 60}},
      {"own rook behind the passer", "4k3/8/8/P7/8/8/8/R3K3 w - - 0 1", WHITE, "a5", "", {28, 0, 0}},
      {"enemy rook behind the passer", "4k3/8/8/P7/8/8/r7/4K3 w - - 0 1", WHITE, "a5", "", {-28, 0, 0}},
      {"rook in front of the passer", "r3k3/8/8/P7/8/8/8/4K3 w - - 0 1", WHITE, "a5", "", {0, 0, 0}},
      {"knight in front of the passer", "3n3k/3P4/8/8/8/8/8/4K3 w - - 0 1", WHITE, "d7", "", {0, 0, -200 - 32}},
      {"knight beside the passer", "7k/3P4/4n3/8/8/8/8/4K3 w - - 0 1", WHITE, "d7", "", {0, 0, -200 - 32}},
      {"knight too far from the passer", "7k/3P4/8/4n3/8/8/8/4K3 w - - 0 1", WHITE, "d7", "", {0, 3600, -32}},
      {"passer outruns the knight", "7k/8/P7/8/8/8/8/4K2n w - - 0 1", WHITE, "a6", "", {0, 3000, 32}},
      {"passer outruns the knight, tempo", "3k4/8/P7/8/8/8/8/4K2n w - - 0 1", WHITE, "a6", "", {0, 3000, -32}},
      {"king catches the passer with the move", "3k4/8/P7/8/8/8/8/4K2n b - - 0 1", BLACK, "a6", "", {0, 0, -32}},
      {"knight in time", "7k/8/P7/8/2n5/8/8/4K3 w - - 0 1", WHITE, "a6", "", {0, 0, 32}},
  };
  for (const Case& c : cases) {
    const int wp = *c.whitePasser ? sq(c.whitePasser) : 0;
    const int bp = *c.blackPasser ? sq(c.blackPasser) : 0;
    const TermDeltas d = endgameDeltas(c.fen, c.side, wp, bp);
    EXPECT_EQ(d.material, c.deltas.material) << c.what;
    EXPECT_EQ(d.pawns, c.deltas.pawns) << c.what;
    EXPECT_EQ(d.positional, c.deltas.positional) << c.what;
    const std::string twin = mirrorFen(c.fen);
    // In the twin the passers change owner as well as rank. The exclusive or with 56 flips the
    // rank and keeps the file: a5 is 32 and becomes 24, which is a4. A missing passer must stay 0,
    // since flipping it would give 56, the square a8.
    const TermDeltas m = endgameDeltas(twin.c_str(), 1 - c.side, bp ? bp ^ 56 : 0, wp ? wp ^ 56 : 0);
    EXPECT_EQ(m.material, -c.deltas.material) << "mirror of " << c.what;
    EXPECT_EQ(m.pawns, -c.deltas.pawns) << "mirror of " << c.what;
    EXPECT_EQ(m.positional, -c.deltas.positional) << "mirror of " << c.what;
  }
}

}  // namespace
