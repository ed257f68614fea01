#include <gtest/gtest.h>

#include <string>

#include "eval/development.h"
#include "eval_fixture.h"

namespace {

const char* const START = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";

enum Group { BLOCKS, EARLY_QUEEN, PATTERNS };

// One group's value for `fen` from White's view. The pattern group is read with every
// castling word at "allowed", so that the piece patterns show alone.
int groupValue(Group group, const std::string& fen) {
  NodeRecord node;
  loadFen(fen.c_str(), node);
  switch (group) {
    case BLOCKS: return developmentBlockTerms(evalBoard, node);
    case EARLY_QUEEN: return earlyQueenTerm(evalBoard, node);
    case PATTERNS:
      for (int32_t& c : node.castling) c = CASTLE_ALLOWED;
      return openingPatternTerms(evalBoard, node);
  }
  return 0;
}

// Each case holds for the position as given and, negated, for its colour mirror.
TEST(Development, PatternsScoreForBothColours) {
  struct Case {
    Group group;
    const char* fen;
    int white;
  };
  const Case cases[] = {
      {BLOCKS, START, 0},
      {EARLY_QUEEN, START, 0},
      // Every rook hemmed by its bishop and knight: -64 a side.
      {PATTERNS, START, 0},

      // Both bishops behind unmoved centre pawns with d3 and e3 taken, both knights blocked.
      {BLOCKS, "r1bqkb1r/pppppppp/8/8/8/2PnnP2/PP1PP1PP/RNBQKBNR w - - 0 1", -240},
      // The d3 man is a White knight: the c1 bishop is shut in, that knight is not at home.
      {BLOCKS, "rnbqkbnr/pppppppp/8/8/8/3N4/PPPPPPPP/R1BQKBNR w KQkq - 0 1", -70},

      // Queen on d3, knight b1 and bishop c1 at home, Black with seven pieces.
      {EARLY_QUEEN, "r1bqkb1r/pppp1ppp/2n2n2/4p3/2B1P3/3Q1N2/PPPP1PPP/RNB1K2R w KQkq - 0 1", -84},
      // Only one minor left at home.
      {EARLY_QUEEN, "r1bqkb1r/pppp1ppp/2n2n2/4p3/2B1P3/2NQ1N2/PPPP1PPP/R1B1K2R w KQkq - 0 1", 0},
      // The queen on the second rank is not out yet.
      {EARLY_QUEEN, "rnbqkbnr/pppp1ppp/8/4p3/4P3/8/PPPPQPPP/RNB1KBNR w KQkq - 0 1", 0},

      // Hemmed rooks, Black's rooks gone: king beside a rook counts, a rook off the corner
      // files does not.
      {PATTERNS, "1nbqkbn1/pppppppp/8/8/8/8/PPPPPPPP/RK3BNR w - - 0 1", -96},
      {PATTERNS, "1nbqkbn1/pppppppp/8/8/8/8/PPPPPPPP/RNBQ2KR w - - 0 1", -96},
      {PATTERNS, "1nbqkbn1/pppppppp/8/8/8/8/PPPPPPPP/R3KBR1 w - - 0 1", -32},
      {PATTERNS, "1nbqkbn1/pppppppp/8/8/8/8/PPPPPPPP/2KR1R2 w - - 0 1", 0},

      // Fianchetto: the king must stand next to g2.
      {PATTERNS, "4k3/8/8/8/8/6P1/6B1/6K1 w - - 0 1", 20},
      {PATTERNS, "4k3/8/8/8/8/6P1/6B1/7K w - - 0 1", 20},
      {PATTERNS, "4k3/8/8/8/8/6P1/6B1/4K3 w - - 0 1", 0},

      // A bishop in front of its unmoved centre pawn.
      {PATTERNS, "4k3/8/8/8/8/3B4/3P4/4K3 w - - 0 1", -25},
      {PATTERNS, "4k3/8/8/8/8/4B3/4P3/4K3 w - - 0 1", -25},
      {PATTERNS, "4k3/8/8/8/8/3B4/8/4K3 w - - 0 1", 0},

      // Knight outposts.
      {PATTERNS, "7k/8/3N4/4P3/8/8/8/K7 w - - 0 1", 100},
      {PATTERNS, "7k/2b5/3N4/4P3/8/8/8/K7 w - - 0 1", 100},  // a piece, not a pawn, on c7
      {PATTERNS, "7k/2p5/3N4/4P3/8/8/8/K7 w - - 0 1", 0},
      {PATTERNS, "7k/8/4N3/5P2/8/8/8/K7 w - - 0 1", 100},
      {PATTERNS, "7k/8/8/3N4/2P5/8/8/K7 w - - 0 1", 50},
      {PATTERNS, "7k/4p3/8/3N4/2P5/8/8/K7 w - - 0 1", 0},  // e7 can still chase it
      {PATTERNS, "7k/8/8/4N3/5P2/8/8/K7 w - - 0 1", 50},
      {PATTERNS, "7k/8/8/4N3/8/8/8/K7 w - - 0 1", 0},  // no support
      // The third knight holds a pawn slot, so the patterns do not see a knight.
      {PATTERNS, "7k/8/NN1N4/4P3/8/8/8/K7 w - - 0 1", 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(groupValue(c.group, c.fen), c.white) << c.fen;
    const std::string mirror = mirrorFen(c.fen);
    EXPECT_EQ(groupValue(c.group, mirror), -c.white) << mirror;
  }
}

TEST(Development, CastlingWords) {
  struct Case {
    int whiteShort, whiteLong, blackShort, blackLong;
    int white;
  };
  constexpr int L = CASTLE_LOST, A = CASTLE_ALLOWED, D = CASTLE_DONE;
  const Case cases[] = {
      {D, L, A, A, 150}, {L, D, A, A, 100},  {L, L, A, A, -125}, {A, L, A, A, -50},
      {L, A, A, A, -75}, {A, A, D, L, -150}, {A, A, L, D, -100}, {A, A, L, L, 125},
      {A, A, A, L, 50},  {D, L, L, D, 50},   {A, A, A, A, 0},
  };
  for (const Case& c : cases) {
    NodeRecord node;
    loadFen(START, node);  // its hemmed rooks cancel
    node.castling[WHITE_SHORT] = c.whiteShort;
    node.castling[WHITE_LONG] = c.whiteLong;
    node.castling[BLACK_SHORT] = c.blackShort;
    node.castling[BLACK_LONG] = c.blackLong;
    EXPECT_EQ(openingPatternTerms(evalBoard, node), c.white)
        << c.whiteShort << ' ' << c.whiteLong << ' ' << c.blackShort << ' ' << c.blackLong;
  }
}

}  // namespace
