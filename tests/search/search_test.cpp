// Whole searches at fixed depths: mates, draws, root handling.
#include <atomic>
#include <csetjmp>
#include <cstring>

#include "board/hashkeys.h"
#include "board/move_text.h"
#include "board/movegen.h"
#include "eval/pawn_cache.h"
#include "eval/phase.h"
#include "eval/prepare.h"
#include "game/notation.h"
#include "game/time_control.h"
#include "platform/clock.h"
#include "search/line_repetition.h"
#include "search/pv.h"
#include "search/pv_text.h"
#include "search/search_node.h"
#include "search/search_thread.h"
#include "search_fixture.h"

namespace {

std::string moveText(Move m) {
  char buf[8];
  coordinateText(m, buf);
  return buf;
}

std::string scoreString(int s) {
  char buf[32];
  scoreText(buf, sizeof buf, s);
  return buf;
}

struct MateCase {
  const char* fen;
  const char* move;
  int ply;  // plies to the mate, the mated side's ply
  const char* text;
};

TEST(Search, FindsMatesWithTheirDistance) {
  const MateCase cases[] = {
      {"6k1/5ppp/8/8/8/8/5PPP/3R2K1 w - - 0 1", "d1d8", 1, "+MAT1 "},
      {"2rr3k/pp3pp1/1nnqbN1p/3pN3/2pP4/2P3Q1/PPB4P/R4RK1 w - - 0 1", "g3g6", 3, "+MAT2 "},
      {"r1bq2rk/pp3pbp/2p1p1pQ/7P/3P4/2PB1N2/PP3PPR/2KR4 w - - 0 1", "h6h7", 3, "+MAT2 "},
      {"5k2/6pp/p1qN4/1p1p4/3P4/2PKP2Q/PP3r2/3R4 b - - 0 1", "c6c4", 3, "+MAT2 "},
      {"r3q1kr/ppp5/3p2pQ/8/3PP1b1/5R2/PPP3P1/5RK1 w - - 0 1", "f3f8", 5, "+MAT3 "},
      {"r3k2r/pbp2pp1/3b1n2/1p6/3P3p/1B2N1Pq/PP1PQP1P/R1B2RK1 b kq - 0 1", "h3h2", 5, "+MAT3 "},
  };
  for (const MateCase& c : cases) {
    Game& game = gameFromFen(c.fen);
    const SearchResult r = searchToDepth(game, 6);
    EXPECT_EQ(moveText(r.move), c.move) << c.fen;
    EXPECT_EQ(r.score, SCORE_MATE - c.ply) << c.fen;
    EXPECT_EQ(scoreString(r.score), c.text) << c.fen;
  }
}

TEST(Search, SameResultWhenTheTableAlreadyHoldsTheMate) {
  Game& game = gameFromFen("r3q1kr/ppp5/3p2pQ/8/3PP1b1/5R2/PPP3P1/5RK1 w - - 0 1");
  const SearchResult first = searchToDepth(game, 6);
  // Searched again without clearing: exact mate entries are read back at other plies.
  engineState.stopRequest.store(0);
  game.depthLimit = 7;
  game.targetTime = game.maxTime = NO_TIME_LIMIT;
  exportPosition(game, game.position);
  const int r = think(game).word;
  engineState.stopRequest.store(0);
  EXPECT_EQ(int16_t(moveKey(uint32_t(r))), first.score);
  EXPECT_EQ(moveCode(Move(r)), first.move);
}

TEST(Search, MatedAndStalematedRootsAndDeadDraws) {
  // Qg7 mates at once; several other queen moves stalemate.
  Game& game = gameFromFen("7k/5Q2/6K1/8/8/8/8/8 w - - 0 1");
  const SearchResult r = searchToDepth(game, 5);
  EXPECT_EQ(r.score, SCORE_MATE - 1);
  // Bare kings after a capture score the draw at once.
  Game& g2 = gameFromFen("8/8/8/3k4/8/3q4/3K4/8 w - - 0 1");
  const SearchResult r2 = searchToDepth(g2, 4);
  EXPECT_EQ(moveText(r2.move), "d2d3");
  EXPECT_EQ(r2.score, 0);
}

TEST(Search, SingleLegalMoveStopsAfterIterationTwo) {
  Game& game = gameFromFen("k7/8/8/8/8/8/r7/7K w - - 0 1");
  const SearchResult r = searchToDepth(game, 20);
  EXPECT_EQ(moveText(r.move), "h1g1");
  EXPECT_EQ(r.depthReached, 2);
}

TEST(Search, TheRootPhaseSticksToTheGame) {
  // Knights out, kings castled long: a middlegame, though the setup leaves the stored phase at 0.
  Game& game = gameFromFen("2kr1b1r/ppppqppp/2n1bn2/4p3/4P3/2N1BN2/PPPPQPPP/2KR1B1R w - - 0 1");
  ASSERT_EQ(game.position.phase, PHASE_OPENING);
  searchToDepth(game, 2);
  EXPECT_EQ(game.position.phase, PHASE_MIDDLEGAME);
  // All four knights go home: the opening test alone would call this an opening again.
  const Move homeward[] = {makeMoveWord(18, 1), makeMoveWord(42, 57), makeMoveWord(21, 6), makeMoveWord(45, 62)};
  for (Move m : homeward) ASSERT_EQ(makeGameMove(game, m), GAME_GOES_ON);
  searchToDepth(game, 2);
  EXPECT_EQ(game.position.phase, PHASE_MIDDLEGAME);
  // Taken back, the position is judged afresh at the next root.
  ASSERT_EQ(goToPly(game, PLY_BACK_ONE), 0);
  EXPECT_EQ(game.position.phase, PHASE_OPENING);
}

TEST(Search, DepthLimitIsTheLastIterationSearched) {
  Game& game = gameFromFen("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1");
  const SearchResult r = searchToDepth(game, 4);
  EXPECT_EQ(r.depthReached, 4);
  bool listed = false;
  for (const Move* e = game.moveList; *e; ++e)
    if (!isIllegalEntry(*e) && moveCode(*e) == r.move) listed = true;
  EXPECT_TRUE(listed);
}

// A node limit stops the search close to it, however small; the move is a legal one.
TEST(Search, NodeLimitsStopNearTheLimit) {
  for (uint64_t limit : {uint64_t(1), uint64_t(300), uint64_t(5000), uint64_t(60000)}) {
    Game& game = gameFromFen("r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq - 2 3");
    game.nodeLimit = limit;
    const SearchResult r = searchToDepth(game, 30);
    game.nodeLimit = 0;
    EXPECT_GE(searchDisplay.nodeCount.load(), limit);
    EXPECT_LE(searchDisplay.nodeCount.load(), limit + NODE_LIMIT_POLL_NODES) << limit;
    EXPECT_TRUE(moveIsListed(r.move, game.moveList)) << limit;
  }
}

// A clock already spent when the search starts still gets a move searched to depth 1: the
// hanging queen is taken, not the first move of the list played unsearched.
TEST(Search, ASpentClockStillPlaysASearchedMove) {
  Game& game = gameFromFen("4k3/8/8/3q4/4P3/8/8/R3K3 w - - 0 1");
  const SearchResult r = searchWithin(game, NO_DEPTH_LIMIT, 0);
  char text[8];
  coordinateText(r.move, text);
  EXPECT_STREQ(text, "e4d5");
}

TEST(Search, ASearchedScoreOfOneIsNoBookMove) {
  // After this king walk, with its repetitions in the game, the tie rule lifts a drawn best of 0 to 1.
  Game& game = gameFromFen("8/5pk1/6p1/8/5P2/6P1/5K2/8 w - - 0 1");
  const char* const moves[] = {"g3g4", "f7f5", "g4g5", "g7f7", "f2f3", "f7g7", "f3e2", "g7f7", "e2e3", "f7e7", "e3d4",
                               "e7d6", "d4d3", "d6e6", "d3d2", "e6e7", "d2e3", "e7e6", "e3f3", "e6d5", "f3e3"};
  for (const char* m : moves) ASSERT_EQ(makeGameMove(game, parseCoordinateMove(m, game.sideToMove)), GAME_GOES_ON) << m;
  const SearchResult r = searchToDepth(game, 3);
  EXPECT_EQ(r.score, 1);
  EXPECT_FALSE(r.fromBook);
}

// The published line as the thinking line prints it.
void publishLine(const Move* moves, int count) {
  lockMutex(pvMutex);
  memset(publishedPV, 0, sizeof publishedPV);
  for (int i = 0; i < count; ++i) publishedPV[i] = moves[i];
  unlockMutex(pvMutex);
}

TEST(Search, ThinkingAndStatusLinesShowCentisecondsAnd64BitNodes) {
  const Move line[] = {makeMoveWord(12, 28), makeMoveWord(52, 36)};
  publishLine(line, 2);
  engineState.postThinking.store(1);
  mainSearch.state.predictedMove = 0;
  searchDisplay.nodeCount.store(5000000123ull);
  searchDisplay.searchStartTime.store(clockMs());
  searchDisplay.iterationDepth.store(7);
  searchDisplay.rootMovesLeft.store(3);
  searchDisplay.rootMoveCount.store(20);
  searchDisplay.currentRootMove.store(int(line[0]));
  testing::internal::CaptureStdout();
  printThinking(7, -41, 37, 123);
  printSearchStatus();
  const std::string out = testing::internal::GetCapturedStdout();
  engineState.postThinking.store(0);
  const size_t split = out.find('\n') + 1;
  EXPECT_EQ(out.substr(0, split), "7 -10    37 5000000000 e2e4 e7e5 \n");
  // "stat01: centiseconds nodes depth left count move"; the time field is the clock's.
  const std::string status = out.substr(split);
  ASSERT_EQ(status.rfind("stat01: ", 0), 0u) << status;
  EXPECT_EQ(status.substr(status.find(' ', 8)), " 5000000123 7 3 20 e2e4\n");
}

TEST(Search, LineTextPutsTheLeadingMoveFirstAndKeepsEveryMove) {
  // 39 promotions (five characters each) behind a leading move fill the text exactly.
  Move line[PV_LENGTH - 1];
  for (Move& m : line) m = makeMoveWord(48, 56, MOVE_PROMOTE_KNIGHT);
  publishLine(line, PV_LENGTH - 1);
  char text[PV_TEXT_SIZE];
  pvText(text, sizeof text, makeMoveWord(12, 28));
  const std::string s = text;
  EXPECT_EQ(s.rfind("e2e4 a7a8N a7a8N ", 0), 0u) << s;
  EXPECT_EQ(s.size(), 5 + 39 * 6u);
  pvText(text, sizeof text, 0);
  EXPECT_EQ(std::string(text).size(), 39 * 6u);
}

// Drives one node directly: the position after `entry` with S to move.
struct NodeProbe {
  Position root;
  NodeRecord record;
};

NodeProbe prepareNode(Game& game) {
  NodeProbe n;
  exportPosition(game, game.position);
  n.root = game.position;
  prepareEvaluation(n.root);
  computeHashKeys(n.root);
  n.root.searchPly = 0;
  setTimeLimits(mainSearch.state, int(NO_TIME_LIMIT / 100), int(NO_TIME_LIMIT / 100));
  engineState.stopRequest.store(0);
  memcpy(n.record.castling, n.root.castling, sizeof n.record.castling);
  memcpy(&n.record.pieceCount[0], &n.root.pieceCount[0], sizeof n.record - sizeof n.record.castling);
  memcpy(mainSearch.board.pieceSquare, n.root.pieceSquare, sizeof mainSearch.board.pieceSquare);
  memcpy(mainSearch.board.board, n.root.board, sizeof mainSearch.board.board);
  memcpy(mainSearch.board.pieceKind, n.root.pieceKind, sizeof mainSearch.board.pieceKind);
  memcpy(mainSearch.board.pieceValue, n.root.pieceValue, sizeof mainSearch.board.pieceValue);
  return n;
}

TEST(Search, RepetitionAndFiftyMoveDraws) {
  ASSERT_TRUE(ensureTablesAllocated());
  clearTranspositionTable();
  nextAge();
  Game& game = gameFromFen("4k3/8/8/8/8/8/R7/4K3 w - - 0 1");
  engineState.drawScore.store(0);
  mainSearch.state.drawScore = 40;
  mainSearch.state.rootSide = BLACK;
  searchDisplay.iterationDepth.store(1);
  mainSearch.state.maxExtensionPly = 0;
  NodeProbe n = prepareNode(game);
  // The position after White's Ra2-a3 occurred twice in the game.
  const Move move = makeMoveWord(8, 16);
  Position after = n.root;
  Move replies[MOVE_LIST_SIZE];
  makeWhiteMove(replies, move, &after);
  computeHashKeys(after);
  clearRepetitionTable(&mainSearch.repetition);
  RepetitionEntry& e = mainSearch.repetition.entry[repetitionSlot(after, BLACK)];
  e = RepetitionEntry{uint32_t(after.hashLock[0]), uint32_t(after.hashLock[1]), 2, 0};
  n.record.halfmoveClock = 10;
  if (setjmp(mainSearch.state.abortJump) == 0) {
    // Black to move is rootSide: drawScore - count.
    EXPECT_EQ(searchBlack(mainSearch, move, LEGALITY_FLAG, 2 * PLY, -SCORE_INFINITE, SCORE_INFINITE, &n.record),
              40 - 2);
    // Three reversible half-moves are too few for the repetition test.
    n.record.halfmoveClock = 2;
    EXPECT_NE(searchBlack(mainSearch, move, LEGALITY_FLAG, 2 * PLY, -SCORE_INFINITE, SCORE_INFINITE, &n.record),
              40 - 2);
    // The fiftieth reversible move draws whatever the table says.
    clearRepetitionTable(&mainSearch.repetition);
    clearTranspositionTable();
    nextAge();
    n.record.halfmoveClock = 99;
    EXPECT_EQ(searchBlack(mainSearch, move, LEGALITY_FLAG, 2 * PLY, -SCORE_INFINITE, SCORE_INFINITE, &n.record), 40);
    // The search leaves the table as it found it: the line's claims are freed.
    n.record.halfmoveClock = 0;
    searchBlack(mainSearch, move, LEGALITY_FLAG, 3 * PLY, -SCORE_INFINITE, SCORE_INFINITE, &n.record);
    for (const RepetitionEntry& r : mainSearch.repetition.entry) {
      EXPECT_EQ(r.count, 0);
      EXPECT_EQ(r.ply, 255);
    }
  } else {
    FAIL() << "unexpected abort";
  }
  mainSearch.state.drawScore = 0;
}

TEST(Search, InternalDeepeningReEntryCountsTheMoveClock) {
  ASSERT_TRUE(ensureTablesAllocated());
  mainSearch.state.drawScore = 0;
  mainSearch.state.maxExtensionPly = 0;
  searchDisplay.iterationDepth.store(1);
  // Black's king move is the 99th reversible half-move: every White reply is the 100th.
  Game& game = gameFromFen("7k/8/8/8/8/8/R7/1R2K3 b - - 0 1");
  NodeProbe n = prepareNode(game);
  n.record.halfmoveClock = 98;
  const Move kingMove = makeMoveWord(63, 62);
  if (setjmp(mainSearch.state.abortJump) == 0) {
    // The re-entry is the same node: its children see the same clock and draw.
    for (int flags : {PV_FLAG, PV_FLAG | IID_FLAG}) {
      clearTranspositionTable();
      nextAge();
      clearRepetitionTable(&mainSearch.repetition);
      EXPECT_EQ(searchWhite(mainSearch, kingMove, flags, 2 * PLY, -SCORE_INFINITE, SCORE_INFINITE, &n.record), 0)
          << flags;
    }
  } else {
    FAIL() << "unexpected abort";
  }
}

TEST(Search, QuiescenceSeesKingCapturesAndStandsPat) {
  ASSERT_TRUE(ensureTablesAllocated());
  clearTranspositionTable();
  nextAge();
  mainSearch.state.drawScore = 0;
  mainSearch.state.maxExtensionPly = 0;
  searchDisplay.iterationDepth.store(1);
  Game& game = gameFromFen("4r1k1/8/8/8/8/8/8/3RK3 w - - 0 1");
  NodeProbe n = prepareNode(game);
  if (setjmp(mainSearch.state.abortJump) == 0) {
    // Rd1-d2 leaves the king in check; without the legality flag the capture of the king finds it.
    const Move kingStays = makeMoveWord(3, 11);
    EXPECT_EQ(searchBlack(mainSearch, kingStays, 0, 0, -SCORE_INFINITE, SCORE_INFINITE, &n.record), SCORE_ILLEGAL);
    // A quiet position with nothing to capture returns its static score, even below alpha.
    Game& quiet = gameFromFen("4k3/8/8/8/8/8/8/R3K3 w - - 0 1");
    NodeProbe q = prepareNode(quiet);
    const Move m = makeMoveWord(0, 8);
    const int wide = searchBlack(mainSearch, m, 0, 0, -SCORE_INFINITE, SCORE_INFINITE, &q.record);
    EXPECT_EQ(searchBlack(mainSearch, m, 0, 0, 30000, 30001, &q.record), wide);
  } else {
    FAIL() << "unexpected abort";
  }
}

// A record holds all of its thread's search state: a search on another record in between
// leaves a search exactly as it is alone, node for node.
struct RecordRun {
  int score;
  uint64_t nodes;
};

RecordRun searchOnRecord(SearchThread& t, const char* fen, Move move) {
  constexpr int DEPTH = 5;
  Game& game = gameFromFen(fen);
  exportPosition(game, game.position);
  Position root = game.position;
  prepareEvaluation(root);
  computeHashKeys(root);
  root.searchPly = 0;
  clearTranspositionTable();
  clearPawnCache();
  nextAge();
  engineState.stopRequest.store(0);
  searchDisplay.iterationDepth.store(DEPTH);
  std::atomic<uint64_t> nodes{0};
  t.nodeCounter = &nodes;
  ensurePVChains(t.pv);
  copyRepetitionTable(&t.repetition, game.repetition);
  setTimeLimits(t.state, NO_TIME_LIMIT, NO_TIME_LIMIT);
  t.state.maxExtensionPly = extensionPlyLimit(DEPTH);
  t.state.rootSide = game.sideToMove;
  RecordRun r{SCORE_ILLEGAL, 0};
  if (setjmp(t.state.abortJump) == 0) {
    r.score = searchRootMove(t, game.sideToMove, move, PV_FLAG, DEPTH - 1, -SCORE_INFINITE, SCORE_INFINITE, root);
  } else {
    ADD_FAILURE() << "unexpected abort";
  }
  r.nodes = nodes.load();
  t.nodeCounter = &searchDisplay.nodeCount;
  return r;
}

TEST(Search, ARecordSearchesAsAloneWhateverAnotherRecordSearched) {
  ASSERT_TRUE(ensureTablesAllocated());
  static SearchThread alone, other, after;  // fresh records
  const char* fen = "r1bqkbnr/1ppp1ppp/p1n5/1B2p3/4P3/5N2/PPPP1PPP/RNBQK2R w KQkq - 0 4";
  const Move retreat = makeMoveWord(33, 24), trade = makeMoveWord(33, 42);  // Bb5-a4, Bb5xc6
  const RecordRun first = searchOnRecord(alone, fen, retreat);
  EXPECT_GT(searchOnRecord(other, fen, trade).nodes, 0u);
  const RecordRun second = searchOnRecord(after, fen, retreat);
  EXPECT_GT(first.nodes, 0u);
  EXPECT_EQ(second.score, first.score);
  EXPECT_EQ(second.nodes, first.nodes);
}

TEST(Search, NullMoveConditions) {
  struct Case {
    bool allowed, inCheck;
    int depth;
    Move entry;
    int pieces, ply, beta;
    bool expected;
  };
  const Case cases[] = {
      {true, false, 512, 0x1234, 2, 5, 100, true},
      {true, false, 511, 0x1234, 2, 5, 100, false},   // less than two plies left
      {true, true, 1024, 0x1234, 2, 5, 100, false},   // in check
      {true, false, 1024, 0, 2, 5, 100, false},       // after a null move
      {true, false, 1024, 0x1234, 1, 5, 100, false},  // one piece besides pawns and king
      {true, false, 1024, 0x1234, 2, 39, 100, false},
      {true, false, 1024, 0x1234, 2, 38, 31999, true},
      {true, false, 1024, 0x1234, 2, 5, 32000, false},  // beta is a mate bound
      {false, false, 1024, 0x1234, 2, 5, 100, false},   // an upper bound in the table forbids it
  };
  for (const Case& c : cases)
    EXPECT_EQ(nullMoveAllowed(c.allowed, c.inCheck, c.depth, c.entry, c.pieces, c.ply, c.beta), c.expected)
        << c.depth << " " << c.pieces << " " << c.ply << " " << c.beta;
}

TEST(Search, RootListHelpers) {
  // Stable sort by the signed high half; equal scores keep their order.
  Move list[] = {0x00010001u, 0x00050002u, 0xFFFF0003u, 0x00050004u, 0x00070005u, 0};
  sortRootMoves(list);
  const Move sorted[] = {0x00070005u, 0x00050002u, 0x00050004u, 0x00010001u, 0xFFFF0003u};
  for (int i = 0; i < 5; ++i) EXPECT_EQ(list[i], sorted[i]) << i;
  resetRootScores(list);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(int16_t(moveKey(list[i])), -SCORE_INFINITE);
  // One legal entry behind an illegal one comes to the front.
  Move single[] = {0x8001u, 0x0002u, 0x8003u, 0};
  EXPECT_EQ(keepSingleLegalMove(single), 1);
  EXPECT_EQ(single[0], 0x0002u);
  Move two[] = {0x8001u, 0x0002u, 0x0003u, 0};
  EXPECT_EQ(keepSingleLegalMove(two), 0);
  EXPECT_EQ(two[0], 0x0003u);  // the first entry was illegal: the last legal one is swapped in
  EXPECT_TRUE(isMateScore(32699));
  EXPECT_TRUE(isMateScore(-32700));
  EXPECT_FALSE(isMateScore(32000));
  EXPECT_FALSE(isMateScore(32760));
}

}  // namespace
