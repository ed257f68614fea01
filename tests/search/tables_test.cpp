// Transposition table layout, sizes, ages and store rule; principal variation
// publishing; move ordering keys and the history, counter-move and killer tables.
#include <cstddef>
#include <cstring>
#include <iterator>

#include "eval/prepare.h"
#include "search/make.h"
#include "search/ordering.h"
#include "search/pv.h"
#include "search/search_perft.h"
#include "search/search_thread.h"
#include "search_fixture.h"

namespace {

TEST(TranspositionTable, PackedLayout) {
  static_assert(offsetof(HashEntry, score) == 8 && offsetof(HashEntry, move) == 10);
  static_assert(offsetof(HashEntry, boundDepth) == 12 && offsetof(HashEntry, depthPly) == 13);
  static_assert(offsetof(HashEntry, age) == 14);
  HashEntry e{};
  e.depthPly = 0x80;  // bit 7 is kept as found
  tableAge = 9;
  storeEntry(e, 0x1122334455667788ull, -5, 0xABCD, BOUND_EXACT, 45, 37);
  unsigned char bytes[15];
  memcpy(bytes, &e, sizeof bytes);
  // The lock words carry the lock XORed with the data words.
  EXPECT_EQ(bytes[0], 0x88 ^ 0xFB);
  EXPECT_EQ(bytes[3], 0x55 ^ 0xAB);
  EXPECT_EQ(bytes[4], 0x44 ^ (BOUND_EXACT | (45 & 31) << 3));
  EXPECT_EQ(bytes[7], 0x11);
  EXPECT_EQ(entryLock(e), 0x1122334455667788ull);
  EXPECT_EQ(bytes[8], 0xFB);
  EXPECT_EQ(bytes[9], 0xFF);
  EXPECT_EQ(bytes[10], 0xCD);
  EXPECT_EQ(bytes[12], BOUND_EXACT | (45 & 31) << 3);
  EXPECT_EQ(bytes[13], 0x80 | 1 | 37 << 1);
  EXPECT_EQ(bytes[14], 9);
  EXPECT_EQ(entryDepth(e), 45);
  EXPECT_EQ(entryPly(e), 37);
}

// Two threads writing one entry at once can leave the lock of one store with the data of
// the other: such an entry matches neither position, whichever half came from where.
TEST(TranspositionTable, ATornEntryMatchesNoPosition) {
  const uint64_t lockA = 0x0123456789ABCDEFull, lockB = 0x0FEDCBA987654321ull;
  HashEntry a{}, b{};
  storeEntry(a, lockA, 100, 0x1111, BOUND_EXACT, 5, 1);
  nextAge();  // every data byte of the two stores differs
  storeEntry(b, lockB, -300, 0x2222, BOUND_LOWER, 9, 3);
  for (size_t cut = 1; cut < sizeof(HashEntry); ++cut) {
    HashEntry torn;
    memcpy(&torn, &a, cut);
    memcpy(reinterpret_cast<char*>(&torn) + cut, reinterpret_cast<const char*>(&b) + cut, sizeof torn - cut);
    EXPECT_FALSE(entryLockMatches(torn, lockA)) << "cut " << cut;
    EXPECT_FALSE(entryLockMatches(torn, lockB)) << "cut " << cut;
  }
  EXPECT_TRUE(entryLockMatches(loadEntry(a), lockA));
  HashEntry copy{};
  saveEntry(copy, b);
  EXPECT_EQ(memcmp(&copy, &b, sizeof copy), 0);
}

TEST(TranspositionTable, AllocationSizes) {
  const int cases[][2] = {{0, 21}, {19, 19}, {20, 20}, {30, 24}, {18, 21}};
  for (const auto& c : cases) {
    EXPECT_EQ(allocateTables(c[0]), c[1]);
    EXPECT_EQ(transpositionTable.mask, (1u << c[1]) - 1);
    EXPECT_EQ(pawnCache.mask, (1u << c[1]) / 8 - 1);
  }
  EXPECT_EQ(allocateTables(0), 21);
}

TEST(TranspositionTable, AgesAndStoreRule) {
  ASSERT_TRUE(ensureTablesAllocated());
  clearTranspositionTable();
  EXPECT_EQ(tableAge, 0);
  for (int i = 1; i <= 255; ++i) {
    nextAge();
    EXPECT_EQ(tableAge, i);
  }
  nextAge();
  EXPECT_EQ(tableAge, 1);
  HashEntry e{};
  e.age = 255;
  EXPECT_FALSE(entryAgeCurrent(e));  // no wrap-around from 1 back to 255
  e.age = 1;
  EXPECT_TRUE(entryAgeCurrent(e));
  nextAge();
  EXPECT_TRUE(entryAgeCurrent(e));
  nextAge();
  EXPECT_FALSE(entryAgeCurrent(e));
  // A deeper entry of the current search is kept; a shallower or older one replaced.
  HashEntry deep{};
  storeEntry(deep, 1, 10, 1, BOUND_LOWER, 8, 2);
  storeEntry(deep, 2, 20, 2, BOUND_EXACT, 7, 2);
  EXPECT_EQ(entryLock(deep), 1u);
  storeEntry(deep, 3, 30, 3, BOUND_EXACT, 8, 2);
  EXPECT_EQ(entryLock(deep), 3u);
  nextAge();
  storeEntry(deep, 4, 40, 4, BOUND_UPPER, 1, 2);
  EXPECT_EQ(entryLock(deep), 4u);
}

TEST(TranspositionTable, SidesUseAdjacentEntriesAndMateScoresFollowThePly) {
  ASSERT_TRUE(ensureTablesAllocated());
  EXPECT_EQ(&tableEntry(0x1234, BLACK) - &tableEntry(0x1234, WHITE), 1);
  EXPECT_EQ(&tableEntry(0x1235, WHITE), &tableEntry(0x1234, WHITE));
  // Mated 5 plies below a node of ply 2: still 5 plies below a probing node of ply 6.
  HashEntry e{};
  storeEntry(e, 7, 7 - SCORE_MATE, 0, BOUND_EXACT, 4, 2);
  EXPECT_EQ(scoreFromEntry(e, 6), 11 - SCORE_MATE);
  storeEntry(e, 7, SCORE_MATE - 7, 0, BOUND_EXACT, 4, 2);
  EXPECT_EQ(scoreFromEntry(e, 6), SCORE_MATE - 11);
  storeEntry(e, 7, 1234, 0, BOUND_EXACT, 4, 2);
  EXPECT_EQ(scoreFromEntry(e, 6), 1234);
}

TEST(PrincipalVariation, PublishesAtMost39MovesAndAZero) {
  initPVChains(mainSearch.pv);
  int length = 0;
  for (PVNode* n = mainSearch.pv.chain[0]; n; n = n->next) n->move = Move(++length);
  EXPECT_EQ(length, 40);
  publishPV(mainSearch.pv);
  for (int i = 0; i < 39; ++i) EXPECT_EQ(publishedPV[i], Move(i + 1));
  EXPECT_EQ(publishedPV[39], 0u);
  // A chain swap at ply 1 puts the child's line behind the first node.
  mainSearch.pv.chain[1]->move = 77;
  mainSearch.pv.chain[1]->next->move = 0;
  adoptChildLine(mainSearch.pv, 1);
  publishPV(mainSearch.pv);
  EXPECT_EQ(publishedPV[0], 1u);
  EXPECT_EQ(publishedPV[1], 77u);
  EXPECT_EQ(publishedPV[2], 0u);
  clearPV(mainSearch.pv);
  for (PVNode* chain : mainSearch.pv.chain) EXPECT_EQ(chain->move, 0u);
  for (Move m : currentPV) EXPECT_EQ(m, 0u);
  initPVChains(mainSearch.pv);
}

// A line that does not fit the root (left from another one) is stored only as far as its
// moves move the side's own men: the rest never reaches the board.
TEST(PrincipalVariation, StoringALineStopsWhereItNoLongerFits) {
  ASSERT_TRUE(ensureTablesAllocated());
  clearTranspositionTable();
  Game& game = gameFromFen("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1");
  exportPosition(game, game.position);
  const Move e2e4 = makeMoveWord(12, 28), e7e5 = makeMoveWord(52, 36), d7d5 = makeMoveWord(51, 35);
  const Move lines[][4] = {{e2e4, e7e5, e2e4, 0}, {e2e4, e2e4, 0, 0}, {e7e5, 0, 0, 0}, {e2e4, d7d5, e7e5, 0}};
  const int stored[] = {2, 1, 0, 2};
  for (size_t c = 0; c < std::size(lines); ++c) {
    clearTranspositionTable();
    memset(currentPV, 0, sizeof currentPV);
    memcpy(currentPV, lines[c], sizeof lines[c]);
    storePVInTable(WHITE, game.position);
    // The fitting part is in the table, move by move; the first move that does not fit is not.
    Position p = game.position;
    Move scratch[MOVE_LIST_SIZE];
    int side = WHITE;
    for (int i = 0; i < stored[c]; ++i) {
      computeHashKeys(p);
      EXPECT_EQ(tableEntry(p.hashIndex, side).move, uint16_t(lines[c][i])) << "line " << c << " move " << i;
      makeSideMove(side, scratch, lines[c][i], &p);
      side = 1 - side;
    }
    computeHashKeys(p);
    EXPECT_NE(tableEntry(p.hashIndex, side).move, uint16_t(lines[c][stored[c]])) << "line " << c;
  }
  memset(currentPV, 0, sizeof currentPV);
  clearTranspositionTable();
}

Move keyOf(const Move* list, Move move) {
  for (const Move* e = list; *e; ++e)
    if (moveCode(*e) == move) return moveKey(*e);
  return 0xFFFFFFFF;
}

TEST(Ordering, KeysRankMovesByRule) {
  // A pawn on h7 adds promotions; the c6 pawn guards b5 and d5.
  Game& game = gameFromFen("4k3/7P/2p5/3q4/4P3/2N5/8/R3K3 w - - 0 1");
  exportPosition(game, game.position);
  Position root = game.position;
  prepareEvaluation(root);
  NodeRecord rec;
  loadSearchNode(root, mainSearch.board, rec);
  rec.searchPly = 4;
  memset(mainSearch.ordering.historyTable, 0, sizeof mainSearch.ordering.historyTable);
  mainSearch.ordering.historyMax[WHITE] = 0;
  clearKillers(mainSearch.ordering);
  clearCounterMoves(mainSearch.ordering);
  const Move hash = makeMoveWord(0, 8);  // Ra1-a2
  const Move pawnTakesQueen = makeMoveWord(28, 35);
  const Move knightTakesQueen = makeMoveWord(18, 35);
  const Move queenPromotion = makeMoveWord(55, 63, MOVE_PROMOTE_QUEEN);
  const Move knightPromotion = makeMoveWord(55, 63, MOVE_PROMOTE_KNIGHT);
  const Move counter = makeMoveWord(0, 16);
  const Move newerKiller = makeMoveWord(0, 24);
  const Move olderKiller = makeMoveWord(4, 3);
  const Move quiet = makeMoveWord(0, 32);
  const Move plainQuiet = makeMoveWord(4, 5);
  const Move knightIntoPawn = makeMoveWord(18, 33);  // b5, attacked by the c6 pawn
  const Move entry = makeMoveWord(52, 44);
  mainSearch.ordering.counterMoveTable[WHITE][entry & 0xFFF] = uint16_t(counter);
  updateCutoff(mainSearch.ordering, WHITE, olderKiller, 0, 4, 1);
  updateCutoff(mainSearch.ordering, WHITE, newerKiller, 0, 4, 1);
  updateHistory(mainSearch.ordering, WHITE, quiet, 3);
  Move list[MOVE_LIST_SIZE];
  listSearchMoves<WHITE>(mainSearch.board, list, 0, rec.castling);
  orderMoves<WHITE>(mainSearch, list, hash, entry, rec);
  // Hash move, captures by what they win, promotions by piece, counter move, killers newest
  // first, quiet moves by history; a knight stepping onto a pawn's attack is last.
  const Move ranked[] = {hash,    pawnTakesQueen, knightTakesQueen, queenPromotion, knightPromotion,
                         counter, newerKiller,    olderKiller,      quiet,          plainQuiet};
  for (size_t i = 0; i + 1 < std::size(ranked); ++i) {
    SCOPED_TRACE(i);
    EXPECT_NE(keyOf(list, ranked[i]), 0xFFFFFFFFu);
    EXPECT_GT(keyOf(list, ranked[i]), keyOf(list, ranked[i + 1]));
  }
  EXPECT_EQ(keyOf(list, knightIntoPawn), 0u);
  EXPECT_EQ(keyOf(list, plainQuiet), 0u);

  // Large history counters are scaled so that quiet keys stay below the killers and keep
  // their own order.
  const Move lesserQuiet = makeMoveWord(0, 40);
  for (const uint32_t largest : {1u << 15, (1u << 17) - 1, 1u << 24}) {
    SCOPED_TRACE(largest);
    mainSearch.ordering.historyMax[WHITE] = largest;
    mainSearch.ordering.historyTable[WHITE][quiet & 0xFFF] = largest;
    mainSearch.ordering.historyTable[WHITE][lesserQuiet & 0xFFF] = largest / 2;
    listSearchMoves<WHITE>(mainSearch.board, list, 0, rec.castling);
    orderMoves<WHITE>(mainSearch, list, hash, entry, rec);
    EXPECT_GT(keyOf(list, olderKiller), keyOf(list, quiet));
    EXPECT_GT(keyOf(list, quiet), keyOf(list, lesserQuiet));
    EXPECT_GT(keyOf(list, lesserQuiet), keyOf(list, plainQuiet));
  }
  // Aging divides every counter and the largest by 256.
  mainSearch.ordering.historyTable[WHITE][quiet & 0xFFF] = 1000;
  mainSearch.ordering.historyMax[WHITE] = 1u << 15;
  ageHistory(mainSearch.ordering);
  EXPECT_EQ(mainSearch.ordering.historyTable[WHITE][quiet & 0xFFF], 1000u >> 8);
  EXPECT_EQ(mainSearch.ordering.historyMax[WHITE], 1u << 7);
  // The same killer twice fills both halves.
  updateCutoff(mainSearch.ordering, WHITE, newerKiller, 0, 4, 1);
  EXPECT_EQ(mainSearch.ordering.killerTable[WHITE][4], newerKiller << 16 | newerKiller);
}

}  // namespace
