// Playing and taking back on the SearchBoard: incremental words, restores,
// attack, legality and check tests.
#include <cstring>

#include "board/hashkeys.h"
#include "eval/prepare.h"
#include "search/make.h"
#include "search/search_perft.h"
#include "search/search_thread.h"
#include "search_fixture.h"

namespace {

// Holds the root position and the record's incremental words, but not the board: that is the
// shared mainSearch.board, so the next load overwrites it and an earlier Loaded no longer matches
// it.
struct Loaded {
  Position root;
  NodeRecord record;
};

// The order matters: the position is exported before it is copied, and evaluation data and keys
// are filled in before the node is loaded from it. Tests play on a copy of the record, which
// leaves this one as the state before the move.
Loaded load(const char* fen) {
  Game& game = gameFromFen(fen);
  Loaded l;
  exportPosition(game, game.position);
  l.root = game.position;
  prepareEvaluation(l.root);
  computeHashKeys(l.root);
  loadSearchNode(l.root, mainSearch.board, l.record);
  return l;
}

// The same move made by the game generator, keys from scratch.
Position reference(const Position& root, int side, Move m) {
  // Works on a copy, so the root stays usable for further comparisons. Recomputing the keys keeps
  // a fault in the incremental update from showing up on both sides.
  Position next = root;
  Move replies[MOVE_LIST_SIZE];
  makeSideMove(side, replies, m, &next);
  computeHashKeys(next);
  return next;
}

struct PerftCase {
  const char* fen;
  int depth;
  uint64_t nodes;
};

// Captures, promotions with and without capture, castling both ways, en passant.
const PerftCase perftCases[] = {
    {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", 4, 197281},
    {"r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1", 3, 97862},
    {"8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1", 5, 674624},
    {"rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ - 1 8", 3, 62379},
    {"r4rk1/1pp1qppp/p1np1n2/2b1p1B1/2B1P1b1/P1NP1N2/1PP1QPPP/R4RK1 w - - 0 10", 3, 89890},
    {"n1n5/PPPk4/8/8/8/8/4Kppp/5N1N b - - 0 1", 4, 182838},
};

// Every play of the search perft is compared word by word with the game generator.
TEST(SearchBoard, PerftAgreesWithTheGameGeneratorAndEveryWordMatches) {
  for (const PerftCase& c : perftCases) {
    Loaded l = load(c.fen);
    Game& game = sharedTestGame();
    SearchBoard before;
    memcpy(&before, &mainSearch.board, sizeof before);
    uint64_t mismatches = 1;
    EXPECT_EQ(searchPerft(mainSearch.board, l.root, game.sideToMove, 0, c.depth, true, &mismatches), c.nodes) << c.fen;
    EXPECT_EQ(mismatches, 0u) << c.fen;
    EXPECT_EQ(memcmp(&before, &mainSearch.board, sizeof before), 0) << "board not restored: " << c.fen;
  }
}

// The network's accumulators kept by the moves' feature notes, as the search keeps them, equal
// a refresh at every node; a ply less deep, as every node's refresh is dear.
TEST(SearchBoard, NetworkAccumulatorsFollowEveryKindOfMove) {
  for (const PerftCase& c : perftCases) {
    Loaded l = load(c.fen);
    uint64_t mismatches = 1;
    EXPECT_GT(
        searchPerft(mainSearch.board, l.root, sharedTestGame().sideToMove, 0, c.depth - 1, false, &mismatches, true),
        0u);
    EXPECT_EQ(mismatches, 0u) << c.fen;
  }
}

TEST(SearchBoard, CapturingTheH8RookRemovesBlacksShortCastling) {
  Loaded l = load("r3k2r/8/8/8/8/8/8/4K2R w Kkq - 0 1");
  // Squares count from a1 = 0 along the ranks, so 7 is h1 and 63 is h8 (7 * 8 + 7).
  const Move m = makeMoveWord(7, 63);
  NodeRecord r = l.record;
  const int captured = playMove<WHITE>(mainSearch.board, m, r);
  EXPECT_EQ(captured, l.root.board[63]);
  EXPECT_EQ(r.castling[BLACK_SHORT], CASTLE_LOST);
  EXPECT_EQ(r.castling[BLACK_LONG], CASTLE_ALLOWED);
  EXPECT_EQ(compareWithReference(mainSearch.board, r, reference(l.root, WHITE, m)), 0);
  // The index changed by the two Black castling keys (and White's, whose rook left h1) beyond the men's keys.
  const uint32_t men = zobristIndexKey[zobristIndex(0, ROOK, 7)] ^ zobristIndexKey[zobristIndex(0, ROOK, 63)] ^
                       zobristIndexKey[zobristIndex(1, ROOK, 63)];
  // The castling key depends on the rights still held, so the old key is XORed out and the new one
  // in: Black goes from both rights (3) to long only (1), White from short only (2) to none (0).
  // No key for the side to move appears in the difference.
  const uint32_t castle = zobristIndexKey[zobristIndex(1, 7, 3)] ^ zobristIndexKey[zobristIndex(1, 7, 1)] ^
                          zobristIndexKey[zobristIndex(0, 7, 2)] ^ zobristIndexKey[zobristIndex(0, 7, 0)];
  EXPECT_EQ(uint32_t(r.hashIndex ^ l.record.hashIndex), men ^ castle);
  // Taking back restores the board only and needs the captured slot returned by playMove; the
  // record is simply dropped.
  takeBackMove<WHITE>(mainSearch.board, m, captured);
  EXPECT_EQ(memcmp(mainSearch.board.board, l.root.board, sizeof mainSearch.board.board), 0);
}

TEST(SearchBoard, PawnCaptureClearsItsFileOnlyWhenEmptied) {
  // e4xd5 with another White pawn on e2: the e-file stays in the mask.
  Loaded doubled = load("4k3/8/8/3p4/4P3/8/4P3/4K3 w - - 0 1");
  NodeRecord r = doubled.record;
  // 28 is e4 and 35 is d5. The mask has one bit per file from a = bit 0, so the pawn now on d5
  // sets bit 3 and the one left on e2 keeps bit 4.
  playMove<WHITE>(mainSearch.board, makeMoveWord(28, 35), r);
  EXPECT_EQ(r.pawnFileMask[WHITE], (1 << 3) | (1 << 4));
  EXPECT_EQ(r.pawnFileMask[BLACK], 0);
  Loaded single = load("4k3/8/8/3p4/4P3/8/8/4K3 w - - 0 1");
  NodeRecord s = single.record;
  playMove<WHITE>(mainSearch.board, makeMoveWord(28, 35), s);
  EXPECT_EQ(s.pawnFileMask[WHITE], 1 << 3);
}

TEST(SearchBoard, KnightPromotion) {
  Loaded l = load("4k3/1P6/8/8/8/8/8/4K3 w - - 0 1");
  const Move m = makeMoveWord(49, 57, MOVE_PROMOTE_KNIGHT);
  NodeRecord r = l.record;
  playMove<WHITE>(mainSearch.board, m, r);
  const Position ref = reference(l.root, WHITE, m);
  EXPECT_EQ(compareWithReference(mainSearch.board, r, ref), 0);
  EXPECT_EQ(r.pawnHashIndex, 0);  // the only pawn left the pawn keys
  // The pawn's value on b7 (49) goes out and the knight's on b8 (57) comes in.
  EXPECT_EQ(r.pieceSquareBalance - l.record.pieceSquareBalance,
            whitePieceSquare[KNIGHT][57] - whitePieceSquare[WHITE_PAWN][49]);
  EXPECT_EQ(r.pawnFileMask[WHITE], 0);
  // The new knight alone is counted; the king is not.
  EXPECT_EQ(r.pieceCount[WHITE], 1);
}

TEST(SearchBoard, MaterialDeficitPlies) {
  Loaded l = load("4k3/8/8/3p4/4P3/8/8/4K3 w - - 0 1");
  NodeRecord r = l.record;
  r.searchPly = 3;
  playMove<WHITE>(mainSearch.board, makeMoveWord(28, 35), r);  // White a pawn up against the root
  EXPECT_EQ(r.deficitPly, 3);
  // Black wins it back from a node of ply 6: the plies in between are charged to White.
  Loaded trade = load("4k3/8/4p3/3P4/8/8/8/4K3 b - - 0 1");
  NodeRecord t = trade.record;
  // These words are set by hand to stage a White lead of 400 that began at ply 3. Taking the pawn
  // on d5 brings the balance from 400 to 0 at ply 6, so plies 4 and 5 give the tally of 2 and the
  // deficit mark is cleared.
  rootMaterial = 0;
  t.materialBalance = 400;
  t.deficitPly = 3;
  t.searchPly = 6;
  playMove<BLACK>(mainSearch.board, makeMoveWord(44, 35), t);
  EXPECT_EQ(t.materialBalance, 0);
  EXPECT_EQ(t.tallyWhite, 2);
  EXPECT_EQ(t.deficitPly, 0);
}

TEST(SearchBoard, CastlingLegalityAndCheck) {
  // The f1 square is attacked: short castling is illegal, long castling legal.
  Loaded l = load("r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1");
  NodeRecord r = l.record;
  int c = playMove<WHITE>(mainSearch.board, WHITE_CASTLE_SHORT_MOVE, r);
  // Legality is asked after the move is played and before it is taken back, since the test reads
  // the board as the move left it.
  EXPECT_FALSE(moveLeftKingAttacked<WHITE>(mainSearch.board, WHITE_CASTLE_SHORT_MOVE));
  EXPECT_EQ(compareWithReference(mainSearch.board, r, reference(l.root, WHITE, WHITE_CASTLE_SHORT_MOVE)), 0);
  takeBackMove<WHITE>(mainSearch.board, WHITE_CASTLE_SHORT_MOVE, c);
  // The rook on f8 looks down the open file to f1, which the king crosses when castling short but
  // not when castling long.
  Loaded attacked = load("r3kr2/8/8/8/8/8/8/R3K2R w KQq - 0 1");
  NodeRecord a = attacked.record;
  c = playMove<WHITE>(mainSearch.board, WHITE_CASTLE_SHORT_MOVE, a);
  EXPECT_TRUE(moveLeftKingAttacked<WHITE>(mainSearch.board, WHITE_CASTLE_SHORT_MOVE));
  takeBackMove<WHITE>(mainSearch.board, WHITE_CASTLE_SHORT_MOVE, c);
  // A fresh copy is needed, as the first record already carries the changes made by short
  // castling.
  NodeRecord a2 = attacked.record;
  c = playMove<WHITE>(mainSearch.board, WHITE_CASTLE_LONG_MOVE, a2);
  EXPECT_FALSE(moveLeftKingAttacked<WHITE>(mainSearch.board, WHITE_CASTLE_LONG_MOVE));
  takeBackMove<WHITE>(mainSearch.board, WHITE_CASTLE_LONG_MOVE, c);
  // Check test: the checking slot of the side that moved, or 0.
  Loaded check = load("4k3/8/8/8/8/8/8/R3K3 w - - 0 1");
  NodeRecord k = check.record;
  const Move rook = makeMoveWord(0, 56);
  c = playMove<WHITE>(mainSearch.board, rook, k);
  // A man keeps its slot when it moves, so the rook now on a8 is still known by the slot that
  // stood on a1 in the root.
  EXPECT_EQ(checkingSlot(mainSearch.board, WHITE), check.root.board[0]);
  takeBackMove<WHITE>(mainSearch.board, rook, c);
  EXPECT_EQ(checkingSlot(mainSearch.board, WHITE), 0);
  // Square 60 is e8, out of reach of the rook on a1; square 3 is d1, covered by both rook and
  // king.
  EXPECT_TRUE(boardSquareAttacked(mainSearch.board, 60, WHITE) == false);
  EXPECT_TRUE(boardSquareAttacked(mainSearch.board, 3, WHITE));
}

}  // namespace

// The debug check accepts a loaded board and each played move, and names one
// changed word or square of either half.
TEST(SearchBoard, ConsistencyCheckFindsEachKindOfFault) {
  Loaded l = load("r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1");
  EXPECT_EQ(searchBoardInconsistency(mainSearch.board, l.record), nullptr);
  NodeRecord played = l.record;
  const int captured = playMove<WHITE>(mainSearch.board, makeMoveWord(21, 47), played);  // f3xh3
  EXPECT_EQ(searchBoardInconsistency(mainSearch.board, played), nullptr);
  takeBackMove<WHITE>(mainSearch.board, makeMoveWord(21, 47), captured);
  EXPECT_EQ(searchBoardInconsistency(mainSearch.board, l.record), nullptr);

  // The name is both the label and the exact text the check has to return. Faults in the board
  // ignore the record and change mainSearch.board directly.
  struct Fault {
    const char* name;
    void (*apply)(NodeRecord&);
  };
  const Fault faults[] = {
      {"hash key", [](NodeRecord& r) { r.hashLock[1] ^= 1; }},
      {"pawn hash key", [](NodeRecord& r) { r.pawnHashIndex ^= 4; }},
      {"material balance", [](NodeRecord& r) { r.materialBalance += 400; }},
      {"pawn file mask", [](NodeRecord& r) { r.pawnFileMask[BLACK] ^= 1; }},
      {"piece-square balance", [](NodeRecord& r) { r.pieceSquareBalance += 1; }},
      {"slot and square disagree",
       [](NodeRecord&) { mainSearch.board.board[mainSearch.board.pieceSquare[1]] = EMPTY; }},
      {"two values for one kind", [](NodeRecord&) { mainSearch.board.pieceValue[9] += 1; }},
  };
  for (const Fault& f : faults) {
    // Loaded anew for each fault, because damage to the shared board would otherwise last into the
    // next case and could be reported in its place.
    Loaded fresh = load("r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1");
    f.apply(fresh.record);
    const char* found = searchBoardInconsistency(mainSearch.board, fresh.record);
    ASSERT_NE(found, nullptr) << f.name;
    EXPECT_STREQ(found, f.name);
  }
}
