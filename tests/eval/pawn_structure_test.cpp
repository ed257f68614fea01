#include <gtest/gtest.h>

#include <string>

#include "eval/pawn_cache.h"
#include "eval/pawn_structure.h"
#include "eval_fixture.h"

namespace {

const char* const START = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";

// An empty pawn cache, allocated when no table exists yet.
void emptyPawnCache() {
  if (!pawnCache.entry) {
    ASSERT_TRUE(allocatePawnCache(1024));
  }
  clearPawnCache();
}

int mirrorSquare(int sq) { return sq == 0 ? 0 : sq ^ 56; }

struct Scored {
  int score, whitePasser, blackPasser;
};

Scored pawnScore(const std::string& fen) {
  NodeRecord node;
  const int side = loadFen(fen.c_str(), node);
  Scored s{0, 0, 0};
  s.score = evaluatePawnStructure(evalBoard, evalPawns, node, side, s.whitePasser, s.blackPasser);
  return s;
}

TEST(PawnStructure, ScoresAndLeadingPassers) {
  struct Case {
    const char* fen;
    Scored expected;
  };
  const Case cases[] = {
      {START, {0, 0, 0}},
      // a2 b3 against a7 b7: the a-pawn is one rank behind b3 and free to step up.
      {"4k3/pp6/8/8/8/1P6/P7/4K3 w - - 0 1", {0, 0, 0}},
      // ... a second pawn on a3 stands in its way (doubled 30 + backward 15).
      {"4k3/pp6/8/8/8/PP6/P7/4K3 w - - 0 1", {-45, 0, 0}},
      // ... an enemy pawn on a3 blocks it (backward 15, Black's a-pawns doubled 30).
      {"4k3/pp6/8/8/8/pP6/P7/4K3 w - - 0 1", {15, 0, 0}},
      // e2 behind d4 and f4 may still step up two; a pawn on f5 watching e4 stops that.
      {"r1b1k2r/3ppp2/8/8/3P1P2/8/4P3/R1B1K2R w - - 0 1", {0, 0, 0}},
      {"r1b1k2r/3pp3/8/5p2/3P1P2/8/4P3/R1B1K2R w - - 0 1", {-15, 0, 0}},
      // Passer d5 against pieces: 77, a lone file -40.
      {"r1b1k2r/8/8/3P4/8/8/8/R1B1K2R w - - 0 1", {37, 35, 0}},
      // Against a bare king on h1: out of reach, 600 per rank.
      {"8/8/8/3P4/8/8/8/R3K2k w - - 0 1", {2360, 35, 0}},
      // King on a4: out of reach with White to move, in time with Black to move; proximity -8.
      {"8/8/8/3P4/k7/8/7R/7K w - - 0 1", {2352, 35, 0}},
      {"8/8/8/3P4/k7/8/7R/7K b - - 0 1", {29, 35, 0}},
      // Few pieces: the kings' distances to the leader count, 2 x 4 x (4 - 1).
      {"7k/r7/8/3P4/3K4/8/1R6/8 w - - 0 1", {61, 35, 0}},
      // Two passers: a6 leads.
      {"r1b1k2r/8/P7/8/8/7P/8/R1B1K2R w - - 0 1", {72, 40, 0}},
      // c4 d5 run (28 by d5's rank); g5 leads on the higher file among equal ranks.
      {"r1b1k2r/8/8/3P2P1/2P5/8/8/R1B1K2R w - - 0 1", {220, 38, 0}},
      // A run of three: 2 x 14.
      {"r1b1k2r/8/8/8/1PPP4/8/8/R1B1K2R w - - 0 1", {242, 27, 0}},
      // King and pawn against king: the king on a1 is out of reach, 266 x 4 + 2000 and no passers.
      {"8/8/8/4P3/8/8/8/k3K3 w - - 0 1", {3064, 0, 0}},
      {"8/8/8/4P3/8/8/8/k3K3 b - - 0 1", {3064, 0, 0}},
      // The king in time, the White king two ranks in front of it: 153 - 40 + 335.
      {"8/4k3/4P3/4K3/8/8/8/8 w - - 0 1", {448, 44, 0}},
  };
  for (const Case& c : cases) {
    const std::string mirrored = mirrorFen(c.fen);
    const Scored m{-c.expected.score, mirrorSquare(c.expected.blackPasser), mirrorSquare(c.expected.whitePasser)};
    for (const auto& [fen, expected] : {std::pair{std::string(c.fen), c.expected}, std::pair{mirrored, m}}) {
      emptyPawnCache();
      // Computed, then served from the cache.
      for (int pass = 0; pass < 2; ++pass) {
        const Scored s = pawnScore(fen);
        EXPECT_EQ(s.score, expected.score) << fen << " pass " << pass;
        EXPECT_EQ(s.whitePasser, expected.whitePasser) << fen << " pass " << pass;
        EXPECT_EQ(s.blackPasser, expected.blackPasser) << fen << " pass " << pass;
      }
    }
  }
}

TEST(PawnCache, EntryBytes) {
  const PawnCacheRecord r{0x1122334455667788ull, -5, 4, 60, 0x37, 35, 12};
  const PawnCacheEntry e = packPawnEntry(r);
  const uint8_t expected[15] = {0x88, 0x77, 0x66, 0x55, 0x44, 0x33, 0x22, 0x11, 0xFB, 0xFF, 4, 60, 0x37, 35, 12};
  for (int i = 0; i < 15; ++i) EXPECT_EQ(e.bytes[i], expected[i]) << i;
  const PawnCacheRecord back = unpackPawnEntry(e);
  EXPECT_EQ(back.lock, r.lock);
  EXPECT_EQ(back.score, r.score);
  EXPECT_EQ(back.whiteKing, r.whiteKing);
  EXPECT_EQ(back.blackKing, r.blackKing);
  EXPECT_EQ(back.pieceCounts, r.pieceCounts);
  EXPECT_EQ(back.whitePasser, r.whitePasser);
  EXPECT_EQ(back.blackPasser, r.blackPasser);
}

TEST(PawnCache, ServingRule) {
  // Stored for White to move with kings e1/e8; then probed by another node of the same key.
  struct Case {
    const char* what;
    int storedWhite, storedBlack;
    int side, whiteKing, blackKing, whitePieces, blackPieces;
    bool served;
  };
  const Case cases[] = {
      {"many pieces, other kings", 3, 4, WHITE, 6, 62, 5, 3, true},
      {"many pieces, other kings, other side", 3, 4, BLACK, 6, 62, 3, 3, true},
      {"many pieces stored, few now", 3, 4, WHITE, 4, 60, 2, 4, false},
      {"few pieces, same kings and counts", 2, 4, WHITE, 4, 60, 2, 4, true},
      {"few pieces, same kings and counts, other side", 2, 4, BLACK, 4, 60, 2, 4, true},
      {"few pieces, other kings", 2, 4, WHITE, 5, 60, 2, 4, false},
      {"few pieces, other counts", 2, 4, WHITE, 4, 60, 2, 3, false},
      {"no pieces, other side", 0, 1, BLACK, 4, 60, 0, 1, false},
      {"no pieces, same side", 0, 1, WHITE, 4, 60, 0, 1, true},
  };
  constexpr int32_t INDEX = 0x2468;
  constexpr uint64_t LOCK = 0xFEDCBA9876543210ull;
  for (const Case& c : cases) {
    emptyPawnCache();
    storePawnCache(evalPawns, {INDEX, LOCK, WHITE, 4, 60, c.storedWhite, c.storedBlack}, {-123, 35, 20});
    PawnCacheResult r{0, 0, 0};
    const PawnProbe probe{INDEX, LOCK, c.side, c.whiteKing, c.blackKing, c.whitePieces, c.blackPieces};
    EXPECT_EQ(probePawnCache(evalPawns, probe, r), c.served) << c.what;
    if (c.served) {
      EXPECT_EQ(r.score, -123) << c.what;
      EXPECT_EQ(r.whitePasser, 35) << c.what;
      EXPECT_EQ(r.blackPasser, 20) << c.what;
    }
    PawnProbe otherLock = probe;
    otherLock.lock ^= 1ull << 40;
    EXPECT_FALSE(probePawnCache(evalPawns, otherLock, r)) << c.what;
  }
}

}  // namespace
