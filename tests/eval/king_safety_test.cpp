#include <gtest/gtest.h>

#include <string>

#include "eval/king_safety.h"
#include "eval_fixture.h"

namespace {

// Each position's score from White's view; its colour mirror must score the negation.
TEST(KingSafety, ShelterAndTropism) {
  struct Case {
    const char* fen;
    int score;
    const char* why;
  };
  const Case cases[] = {
      {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", 0, "start position"},
      // Black king on g8, g-file without pawns: 80 + 80 x 2 for the two rooks, +60 for the broken shield.
      {"6k1/5p1p/8/8/8/8/PPP3R1/QK4R1 b - - 0 1", 300, "open g-file with two rooks"},
      {"6k1/5p1p/8/8/8/6Q1/PPP3R1/1K4R1 b - - 0 1", 300, "a third heavy piece on the file adds nothing"},
      // King on h8: the zone is f, g, h: the open f-file counts (80, and 60 for the missing f-pawn),
      // the open e-file with a rook on it does not. Queen e5 at distance 3 (+3), knight e3 from b1 (-2).
      {"7k/6pp/8/4Q3/8/4n3/PPP1R3/1K6 w - - 0 1", 140 + 16 * (3 - 2), "zone of a king on the h-file"},
      // King on a8: zone a, b, c; the c-file is open with a rook (160), the d-file is outside; no c-pawn (60).
      {"k7/pp6/8/8/8/8/5PPP/2RRQ1K1 w - - 0 1", 220, "zone of a king on the a-file"},
      // Rook and bishop without a queen: shelter skipped, tropism (rook h6 and bishop f6 at distance 2) counts.
      {"6k1/8/5B1R/8/8/8/PPP5/1K6 w - - 0 1", 16 * 6, "weak attacker skips the shelter"},
      // Fianchetto: f7, g6, h7 with the bishop on g7 shelter the king; the bishop on e7 does not.
      {"6k1/5pbp/6p1/8/8/8/PPP5/1K1Q4 w - - 0 1", 0, "fianchetto shelters"},
      {"6k1/4bp1p/6p1/8/8/8/PPP5/1K1Q4 w - - 0 1", 60, "fianchetto without its bishop"},
      {"6k1/5pp1/7p/8/8/8/PPP5/1K1Q4 w - - 0 1", 0, "kingside shield with f and g level"},
      // King c7: open d-file with a rook (160), one rank up (10), queen on the far wing (70),
      // a6, b7, c5 share no rank (60).
      {"7q/1pk5/p7/2p5/8/8/5PPP/3RQ1K1 w - - 0 1", 300, "queenside king: rank, far queen, shield"},
      // Same king with b5 and c5 on one rank: the shield is intact.
      {"7q/2k5/p7/1pp5/8/8/5PPP/3RQ1K1 w - - 0 1", 240, "queenside shield with b and c level"},
  };
  for (const Case& c : cases) {
    NodeRecord node;
    loadFen(c.fen, node);
    EXPECT_EQ(kingSafetyTerms(evalBoard, node), c.score) << c.why << ": " << c.fen;
    const std::string mirrored = mirrorFen(c.fen);
    loadFen(mirrored.c_str(), node);
    EXPECT_EQ(kingSafetyTerms(evalBoard, node), -c.score) << c.why << " (mirrored): " << mirrored;
  }
}

}  // namespace
