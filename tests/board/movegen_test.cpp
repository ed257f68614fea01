// The game generators: list order, illegal marks, castling, en passant, promotion, end states, perft.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "board/movegen.h"
#include "files/setup.h"
#include "game/game.h"
#include "game/notation.h"
#include "support/test_game.h"

namespace {

Game& setUp(const char* fen) { return testGameAt(fen); }

// Walks the list to its closing zero word and keeps the generator's order. Entries marked illegal
// are dropped with legalOnly, otherwise they get a trailing "!".
std::vector<std::string> texts(const Move* list, bool legalOnly) {
  std::vector<std::string> out;
  char buf[8];
  for (const Move* e = list; *e; ++e) {
    if (legalOnly && isIllegalEntry(*e)) continue;
    coordinateText(*e, buf);
    out.push_back(std::string(buf) + (isIllegalEntry(*e) ? "!" : ""));
  }
  return out;
}

// Finds illegal entries as well, so callers check the mark themselves. The pointer leads into the
// list and is stale once that list is filled again.
const Move* findEntry(const Move* list, const char* text) {
  char buf[8];
  for (const Move* e = list; *e; ++e) {
    coordinateText(*e, buf);
    if (text == std::string(buf)) return e;
  }
  return nullptr;
}

}  // namespace

TEST(MoveGen, StartListInGeneratorOrder) {
  Game& g = setUp(nullptr);
  Position p = g.position;
  Move list[MOVE_LIST_SIZE];
  // Move 0 makes no move for Black and only lists White's moves.
  EXPECT_EQ(makeBlackMove(list, 0, &p), 0u);
  // The order itself is under test: knights first, then pawns from the a-file to the h-file, each
  // with its single step before the double.
  const std::vector<std::string> expected = {"b1c3", "b1a3", "g1h3", "g1f3", "a2a3", "a2a4", "b2b3",
                                             "b2b4", "c2c3", "c2c4", "d2d3", "d2d4", "e2e3", "e2e4",
                                             "f2f3", "f2f4", "g2g3", "g2g4", "h2h3", "h2h4"};
  EXPECT_EQ(texts(list, false), expected);
}

TEST(MoveGen, PerftMatchesPublishedCounts) {
  struct Case {
    const char* fen;
    std::vector<uint64_t> counts;
  };
  // Counts start at depth 1: 20 first moves with 20 replies each give 20, then 400. In the last
  // position the bishop on b6 checks the king on g1, which leaves only 6 moves.
  const Case cases[] = {
      {nullptr, {20, 400, 8902, 197281}},
      {"r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq -", {48, 2039, 97862}},
      {"8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - -", {14, 191, 2812, 43238}},
      {"r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1", {6, 264, 9467}},
  };
  for (const Case& c : cases) {
    Game& g = setUp(c.fen);
    for (size_t d = 0; d < c.counts.size(); ++d)
      EXPECT_EQ(perft(g.position, g.moveList, g.sideToMove, int(d) + 1), c.counts[d])
          << (c.fen ? c.fen : "start") << " depth " << d + 1;
  }
}

TEST(MoveGen, CastlingWordsAndRefusals) {
  // Squares count from a1 = 0 along the ranks, so e1 is 4 and g1 is 6: 4 + 6 * 64 = 0x184. The
  // short words add 0x1000 to this sum, the long ones 0x2000.
  EXPECT_EQ(WHITE_CASTLE_SHORT_MOVE, 0x1184u);
  EXPECT_EQ(WHITE_CASTLE_LONG_MOVE, 0x2084u);
  EXPECT_EQ(BLACK_CASTLE_SHORT_MOVE, 0x1FBCu);
  EXPECT_EQ(BLACK_CASTLE_LONG_MOVE, 0x2EBCu);
  struct Case {
    const char* fen;
    bool shortLegal, longLegal;
  };
  const Case cases[] = {
      {"4k3/8/8/8/8/8/8/R3K2R w KQ -", true, true},
      {"4k3/8/8/8/8/5r2/8/R3K2R w KQ -", false, true},   // f1 passed square attacked
      {"4k3/8/8/8/8/6r1/8/R3K2R w KQ -", false, true},   // g1 target attacked
      {"4k3/8/8/8/8/1r6/8/R3K2R w KQ -", true, true},    // b1 attacked does not matter
      {"4k3/8/8/8/8/2r5/8/R3K2R w KQ -", true, false},   // c1 target attacked
      {"4k3/8/8/8/4r3/8/8/R3K2R w KQ -", false, false},  // in check
  };
  for (const Case& c : cases) {
    Game& g = setUp(c.fen);
    const Move* s = findEntry(g.moveList, "e1g1");
    const Move* l = findEntry(g.moveList, "e1c1");
    // Castling has to be listed in every case, even when in check; a refusal shows only as the
    // illegal mark. The assertions also stop the test before a null pointer is read.
    ASSERT_NE(s, nullptr) << c.fen;
    ASSERT_NE(l, nullptr) << c.fen;
    EXPECT_EQ(!isIllegalEntry(*s), c.shortLegal) << c.fen;
    EXPECT_EQ(!isIllegalEntry(*l), c.longLegal) << c.fen;
    // The mask drops the top bit of the 16-bit word, so the comparison also holds for entries
    // marked illegal.
    EXPECT_EQ(*s & 0x7FFF, WHITE_CASTLE_SHORT_MOVE);
  }
}

TEST(MoveGen, EnPassantOnlyAfterTheDoubleStepAndNeverExposingTheKing) {
  // Black's d7-d5 next to the e5 pawn: the capture is listed by that call only.
  Game& g = setUp("4k3/3p4/8/4P3/8/8/8/4K3 b - -");
  Position p = g.position;
  Move list[MOVE_LIST_SIZE];
  // d7 is 6 * 8 + 3 = 51 and d5 is 4 * 8 + 3 = 35.
  makeBlackMove(list, makeMoveWord(51, 35), &p);
  const Move* ep = findEntry(list, "e5d6");
  ASSERT_NE(ep, nullptr);
  EXPECT_EQ(moveKind(*ep), MOVE_EN_PASSANT);
  EXPECT_FALSE(isIllegalEntry(*ep));
  Position again = p;
  makeBlackMove(list, 0, &again);  // lists White's moves in the unchanged position
  EXPECT_EQ(findEntry(list, "e5d6"), nullptr);

  // Both pawns leave the fifth rank: the rook on a5 would see the king on h5.
  Game& h = setUp("4k3/3p4/8/r3P2K/8/8/8/8 b - -");
  p = h.position;
  makeBlackMove(list, makeMoveWord(51, 35), &p);
  ep = findEntry(list, "e5d6");
  ASSERT_NE(ep, nullptr);
  EXPECT_TRUE(isIllegalEntry(*ep));
  // Making it removes the victim pawn and books the capture.
  Game& k = setUp("4k3/3p4/8/4P3/8/8/8/4K3 b - -");
  p = k.position;
  // One pawn a side is booked by hand, so that the capture must bring Black's count to 0.
  p.pawnCount[0] = p.pawnCount[1] = 1;
  makeBlackMove(list, makeMoveWord(51, 35), &p);
  // From e5 (36) to d6 (43), while the victim stands on d5 (35): the square to be emptied is not
  // the target square.
  makeWhiteMove(list, makeMoveWord(36, 43, MOVE_EN_PASSANT), &p);
  EXPECT_EQ(p.board[35], EMPTY);
  // Slot 27 held the captured pawn; -1 says that it is off the board, and lastMove below names the
  // same slot.
  EXPECT_EQ(p.pieceSquare[27], -1);
  EXPECT_EQ(p.pawnCount[1], 0);
  EXPECT_EQ(lastMoveCaptured(p.lastMove), 27);
}

TEST(MoveGen, IllegalMoveChangesNothingAndPinsStayMarked) {
  Game& g = setUp("4k3/4r3/8/8/8/8/4N3/4K3 w - -");
  // The knight on e2 stands between its king on e1 and the rook on e7, so each of its moves
  // exposes the king.
  const Move* pinned = findEntry(g.moveList, "e2c3");
  ASSERT_NE(pinned, nullptr);
  EXPECT_TRUE(isIllegalEntry(*pinned));
  Position p = g.position;
  const Position before = p;
  Move list[MOVE_LIST_SIZE];
  // A marker value: if the refused move wrote a list, it would be overwritten.
  list[0] = 0xDEAD;
  const Move m = makeMoveWord(12, 18);
  EXPECT_EQ(makeWhiteMove(list, m, &p), m | MOVE_ILLEGAL);
  // Comparing the bytes of the whole position catches a change in any field, not just on the
  // board.
  EXPECT_EQ(memcmp(&p, &before, sizeof p), 0);
  EXPECT_EQ(list[0], 0xDEADu);
  // A pure test with no list answers without writing anything.
  EXPECT_EQ(makeWhiteMove(nullptr, makeMoveWord(4, 3), &p), makeMoveWord(4, 3));
  EXPECT_EQ(memcmp(&p, &before, sizeof p), 0);
}

TEST(MoveGen, PromotionListsFourAndBooksBothSides) {
  Game& g = setUp("1r2k3/P7/8/8/8/8/8/4K3 w - -");
  std::vector<std::string> promos;
  // A promotion's text has five characters, the fifth being the piece letter; the king's moves
  // have four.
  for (const std::string& t : texts(g.moveList, true))
    if (t.size() == 5) promos.push_back(t);
  EXPECT_EQ(promos, (std::vector<std::string>{"a7a8Q", "a7a8R", "a7a8B", "a7a8N", "a7b8Q", "a7b8R", "a7b8B", "a7b8N"}));
  Position p = g.position;
  p.pieceValue[1] = 4400;  // promotions copy the value of slot 1 even when that queen is gone
  p.pawnCount[0] = 1;
  p.pieceCount[1] = 1;
  // The rook on b8 (57) is Black's only piece besides the king, so its value is also Black's whole
  // non-pawn material.
  p.nonPawnMaterial[1] = p.pieceValue[p.board[57]] = 2200;
  p.materialBalance = 400 - 2200;
  p.pieceValue[p.board[48]] = 400;
  Move list[MOVE_LIST_SIZE];
  makeWhiteMove(list, makeMoveWord(48, 57, MOVE_PROMOTE_QUEEN), &p);
  // The promoted piece's slot is read from the board, so the test assumes no slot number.
  const int slot = p.board[57];
  EXPECT_EQ(p.pieceKind[slot], QUEEN);
  EXPECT_EQ(p.pieceValue[slot], 4400);
  EXPECT_EQ(p.pawnCount[0], 0);
  EXPECT_EQ(p.pieceCount[0], 1);
  EXPECT_EQ(p.pieceCount[1], 0);
  EXPECT_EQ(p.nonPawnMaterial[0], 4400);
  EXPECT_EQ(p.nonPawnMaterial[1], 0);
  // From 400 - 2200 = -1800, taking the rook adds 2200, the pawn's leaving subtracts 400 and the
  // new queen adds 4400, which makes 4400.
  EXPECT_EQ(p.materialBalance, 4400);
}

TEST(MoveGen, EndStatesAndInsufficientMaterial) {
  // Fool's mate, stalemate, and the dead-draw rule.
  Game& g = setUp("rnbqkbnr/pppp1ppp/8/4p3/6P1/5P2/PPPPP2P/RNBQKBNR b KQkq -");
  Position p = g.position;
  Move list[MOVE_LIST_SIZE];
  // The queen goes from d8 (59) to h4 (31) and mates along the diagonal to e1.
  EXPECT_EQ(makeBlackMove(list, makeMoveWord(59, 31), &p), STATUS_CHECKMATE);
  // Mate does not need an empty list: whatever White's moves are listed must carry the illegal
  // mark.
  for (const Move* e = list; *e; ++e) EXPECT_TRUE(isIllegalEntry(*e));
  EXPECT_EQ(p.board[31], 17);  // the move is made

  Game& s = setUp("7k/8/6Q1/8/8/8/8/K7 w - -");
  p = s.position;
  // From g6 (46) to f7 (53) the queen covers g8, g7 and h7 but not h8, so the king has no move and
  // is not in check.
  EXPECT_EQ(makeWhiteMove(list, makeMoveWord(46, 53), &p), STATUS_STALEMATE);

  struct Case {
    const char* fen;
    bool dead;
  };
  // Bare kings, a single minor piece and bishops on squares of one colour are dead. A knight each,
  // or bishop and knight on one side, are not, nor is a position with a pawn or a rook.
  const Case cases[] = {
      {"4k3/8/8/8/8/8/8/4K3 w - -", true},      {"4k3/8/8/8/8/8/8/2B1K3 w - -", true},
      {"4k3/8/8/8/8/8/8/1N2K3 w - -", true},    {"4kb2/8/8/8/8/8/8/2B1K3 w - -", true},  // both bishops on dark squares
      {"4k1b1/8/8/8/8/8/8/2B1K3 w - -", false},                                          // opposite colours
      {"4kn2/8/8/8/8/8/8/1N2K3 w - -", false},  {"4k3/8/8/8/8/8/4P3/4K3 w - -", false},
      {"4k3/8/8/8/8/8/8/R3K3 w - -", false},    {"4k3/8/8/8/8/8/8/1NB1K3 w - -", false},
  };
  for (const Case& c : cases) EXPECT_EQ(insufficientMaterial(setUp(c.fen).position), c.dead) << c.fen;
}

TEST(MoveGen, PawnOnItsLastRankGoesNowhere) {
  // Set-ups refuse such pawns; given them all the same, the generators stay on the board.
  Game& g = sharedTestGame();
  ASSERT_EQ(setupFromFen(g, "P3k3/8/8/8/8/8/8/p3K3 w - -"), int(MOVE_ILLEGAL));
  Position p = g.position;
  Move list[MOVE_LIST_SIZE];
  makeBlackMove(list, 0, &p);  // White's moves
  // An empty list would let the loop below pass without checking anything.
  ASSERT_NE(list[0], 0u);
  // A step forward from a8 (56) would reach 64, past the last square 63; Black's pawn on a1 (0)
  // would step to -8.
  for (const Move* e = list; *e; ++e) EXPECT_NE(moveFrom(*e), 56);
  makeWhiteMove(list, makeMoveWord(4, 12), &p);
  for (const Move* e = list; *e; ++e) EXPECT_NE(moveFrom(*e), 0);
}

TEST(MoveGen, ManyQueensFitTheList) {
  Game& g = setUp("kb6/pp6/8/8/QQQQQQQQ/Q7/RRBBNN2/7K w - -");
  int n = 0;
  while (g.moveList[n]) ++n;
  // The lower limit makes sure that the position really crowds the list. The upper one is strict
  // because the closing zero needs a place of its own.
  EXPECT_GT(n, 100);
  EXPECT_LT(n, MOVE_LIST_SIZE);
}

TEST(MoveGen, KingSideRookSlotLosesItsRightWhereverItStands) {
  Game& g = setUp("4k3/8/8/8/8/8/8/R3K2R w KQ -");
  Position p = g.position;
  Move list[MOVE_LIST_SIZE];
  // The rook's move from h1 (7) to h2 (15) costs the short right only.
  makeWhiteMove(list, makeMoveWord(7, 15), &p);
  EXPECT_EQ(p.castling[WHITE_SHORT], CASTLE_LOST);
  EXPECT_EQ(p.castling[WHITE_LONG], CASTLE_ALLOWED);
  makeBlackMove(list, makeMoveWord(60, 61), &p);
  // The king's move to g1 is given as a normal move, not as the castling word, and must still cost
  // the remaining right.
  makeWhiteMove(list, makeMoveWord(4, 6, MOVE_NORMAL), &p);
  EXPECT_EQ(p.castling[WHITE_LONG], CASTLE_LOST);
}
