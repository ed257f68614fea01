// The game record: result codes, history, take-back and replay, draws, set-up failures.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "board/movegen.h"
#include "files/setup.h"
#include "game/game.h"
#include "game/notation.h"
#include "support/test_game.h"

namespace {

// Plays short games from coordinate text and checks what each move leaves in the game record:
// result code, board slots, castling rights, history and move list. Moves go through play() into
// makeGameMove, and goToPly then walks the same history back and forth. A negative code means the
// move was refused and 1 that a promotion lacks its piece; 2 is mate, 3 stalemate, and 4 to 6 are
// draws after which play may go on. Each test finishes with one game before it asks for another.
Game& fresh(const char* fen = nullptr) { return testGameAt(fen); }

// Plays blank-separated coordinate moves; returns the last result code.
int play(Game& g, const std::string& moves) {
  std::istringstream in(moves);
  std::string m;
  int r = 0;
  while (in >> m) {
    // The side is read again for each move, because it changes after every move played and
    // castling text needs it to pick the right king.
    r = makeGameMove(g, parseCoordinateMove(m.c_str(), g.sideToMove));
    // Only a refusal or a missing promotion piece stops the sequence. Draw codes do not, so one
    // that arises before the last move is passed over silently.
    if (r < 0 || r == 1) return r;
  }
  return r;
}

// Compares only the low twelve bits, the two squares, so "e5d6" finds the en-passant entry
// although the text carries no such flag.
bool listed(const Game& g, const char* text) {
  const Move m = parseCoordinateMove(text, g.sideToMove);
  for (const Move* e = g.moveList; *e; ++e)
    if (!isIllegalEntry(*e) && (*e & 0xFFF) == (m & 0xFFF)) return true;
  return false;
}

}  // namespace

TEST(GameRecord, FirstMoveRecordsHistory) {
  Game& g = fresh();
  EXPECT_EQ(play(g, "e2e4"), 0);
  EXPECT_EQ(g.sideToMove, BLACK);
  EXPECT_EQ(g.epSquare, 0);
  EXPECT_EQ(g.plyIndex, 0);
  EXPECT_EQ(g.history[0].move, int16_t(makeMoveWord(12, 28)));
  EXPECT_EQ(g.history[0].captured, 32);
  // Each right takes two bits and "allowed" is stored as 1, so four allowed rights give binary
  // 01010101, which is 0x55.
  EXPECT_EQ(g.history[0].castling, 0x55);
  EXPECT_EQ(legalCount(g), 20);
}

TEST(GameRecord, RefusedAndUnknownMovesChangeNothing) {
  Game& g = fresh();
  // A byte copy of the whole board, so a refused move that disturbed even one slot would show.
  const GameBoard before = g.gameBoard;
  EXPECT_EQ(play(g, "e2e5"), -1);
  EXPECT_EQ(play(g, "e7e5"), -1);  // wrong side
  EXPECT_EQ(memcmp(&before, &g.gameBoard, sizeof before), 0);
  EXPECT_EQ(g.plyIndex, -1);
  EXPECT_EQ(g.historyTop, -1);
  // Moving into check.
  Game& c = fresh("4k3/4r3/8/8/8/8/8/4K3 w - -");
  // The rook on e7 already attacks down the open e-file, and e2 lies on that same line.
  EXPECT_EQ(play(c, "e1e2"), -1);
  EXPECT_EQ(c.historyTop, -1);
}

TEST(GameRecord, EnPassantSquareOnlyBesideAnEnemyPawn) {
  Game& g = fresh();
  EXPECT_EQ(play(g, "e2e4 a7a6 e4e5 d7d5"), 0);
  // Squares count as rank times 8 plus file, from zero: d6 is 5 * 8 + 3 = 43. Zero can mean "none"
  // because a1 is never an en-passant square.
  EXPECT_EQ(g.epSquare, 43);  // d6
  EXPECT_TRUE(listed(g, "e5d6"));
  EXPECT_EQ(play(g, "a2a3"), 0);
  EXPECT_EQ(g.epSquare, 0);
}

TEST(GameRecord, PromotionNeedsItsPiece) {
  Game& g = fresh("4k3/P7/8/8/8/8/8/4K3 w - -");
  EXPECT_EQ(makeGameMove(g, parseCoordinateMove("a7a8", WHITE)), 1);
  EXPECT_EQ(g.plyIndex, -1);
  EXPECT_EQ(makeGameMove(g, parseCoordinateMove("a7a8r", WHITE)), 0);
  EXPECT_EQ(g.gameBoard.pieceKind[g.gameBoard.board[56]], ROOK);
}

TEST(GameRecord, MateStalemateAndGoOnDraws) {
  Game& g = fresh();
  EXPECT_EQ(play(g, "f2f3 e7e5 g2g4 d8h4"), 2);
  EXPECT_EQ(g.resultState, 2);
  EXPECT_EQ(legalCount(g), 0);
  Game& s = fresh("7k/8/6Q1/8/8/8/8/K7 w - -");
  EXPECT_EQ(play(s, "g6f7"), 3);
  EXPECT_EQ(s.resultState, 3);
  Game& m = fresh("4k3/8/8/8/8/8/3r4/2B1K3 w - -");
  // Taking the rook leaves king and bishop against king. The draw is reported as 6, but
  // resultState stays 0.
  EXPECT_EQ(play(m, "e1d2"), 6);
  EXPECT_EQ(m.resultState, 0);
}

TEST(GameRecord, TripleRepetitionAndFiftyMoves) {
  Game& g = fresh();
  // The starting placement is on the board for the third time here, yet the code is 0: the set-up
  // position itself is not counted, only those reached by a move. Plies 4, 8 and 12 make three, so
  // the next sequence ends with 4.
  EXPECT_EQ(play(g, "g1f3 g8f6 f3g1 f6g8 g1f3 g8f6 f3g1 f6g8"), 0);
  EXPECT_EQ(play(g, "g1f3"), 4);  // the position after 1.Nf3 a third time
  EXPECT_EQ(play(g, "g8f6 f3g1 f6g8"), 4);
  EXPECT_EQ(play(g, "g1f3"), 0);  // a fourth time gives 0 again

  Game& f = fresh("4k3/8/8/8/8/8/R7/4K3 w - -");
  const char* cycle[4] = {"a2b2", "e8d8", "b2a2", "d8e8"};
  // The shuffle repeats positions, so code 4 may turn up on the way; only 5 is ruled out before
  // the hundredth half-move.
  for (int i = 0; i < 99; ++i) EXPECT_NE(play(f, cycle[i % 4]), 5) << i;
  EXPECT_EQ(f.position.halfmoveClock, 99);
  EXPECT_EQ(play(f, cycle[99 % 4]), 5);
  EXPECT_EQ(play(f, cycle[100 % 4]), 0);
  EXPECT_EQ(f.position.halfmoveClock, 101);
}

TEST(GameRecord, EnPassantPossibleMakesADifferentPosition) {
  // The position after ...d5 with an en-passant capture possible must not count
  // with the same placement reached later, where the capture is gone.
  Game& g = fresh("4k3/3p4/8/4P3/8/8/8/4K3 b - -");
  EXPECT_EQ(play(g, "d7d5"), 0);
  EXPECT_TRUE(listed(g, "e5d6"));
  EXPECT_EQ(play(g, "e1e2 e8e7 e2e1 e7e8 e1e2 e8e7 e2e1"), 0);
  // The placement stands after plies 1, 5 and 9, but ply 1 allowed the capture and so counts
  // apart.
  EXPECT_EQ(play(g, "e7e8"), 0);  // only the second time without the capture
}

TEST(GameRecord, TakeBackCastlingRestoresRookAndRights) {
  Game& g = fresh();
  EXPECT_EQ(play(g, "e2e4 e7e5 g1f3 b8c6 f1c4 f8c5 e1g1"), 0);
  EXPECT_EQ(g.castling[WHITE_SHORT], CASTLE_DONE);
  EXPECT_EQ(goToPly(g, -1), 0);
  EXPECT_EQ(g.gameBoard.board[7], 3);
  EXPECT_EQ(g.gameBoard.board[4], 0);
  EXPECT_EQ(g.castling[WHITE_SHORT], CASTLE_ALLOWED);
  EXPECT_EQ(g.castling[WHITE_LONG], CASTLE_ALLOWED);
  EXPECT_TRUE(listed(g, "e1g1"));
  EXPECT_EQ(g.sideToMove, WHITE);
}

TEST(GameRecord, TakeBackAndReplay) {
  Game& g = fresh();
  EXPECT_EQ(play(g, "e2e4 e7e5 g1f3 b8c6"), 0);
  const GameBoard after = g.gameBoard;
  EXPECT_EQ(goToPly(g, -1), 0);
  EXPECT_EQ(goToPly(g, -1), 0);
  EXPECT_EQ(g.plyIndex, 1);
  // Taking back only moves plyIndex; the later moves stay stored, which is what makes a replay
  // possible.
  EXPECT_EQ(goToPly(g, -2), 0);  // replays exactly g1f3
  EXPECT_EQ(g.gameBoard.board[21], 7);
  EXPECT_EQ(g.sideToMove, BLACK);
  EXPECT_EQ(goToPly(g, -3), 0);
  EXPECT_EQ(memcmp(&after, &g.gameBoard, sizeof after), 0);
  EXPECT_EQ(goToPly(g, -2), 1);  // nothing to replay
  // The argument is the number of half-moves to keep, while plyIndex is the index of the last one
  // made, so 0 gives -1.
  EXPECT_EQ(goToPly(g, 0), 0);   // back to the start
  EXPECT_EQ(g.plyIndex, -1);
  EXPECT_EQ(goToPly(g, -1), 1);
  EXPECT_EQ(legalCount(g), 20);
  // A new move drops the stored ones above it.
  EXPECT_EQ(play(g, "d2d4"), 0);
  EXPECT_EQ(g.historyTop, 0);
  EXPECT_EQ(goToPly(g, -2), 1);
}

TEST(GameRecord, TakeBackKeepsTheEnPassantCapture) {
  Game& g = fresh();
  EXPECT_EQ(play(g, "e2e4 a7a6 e4e5 d7d5 a2a3"), 0);
  EXPECT_EQ(goToPly(g, -1), 0);
  EXPECT_EQ(g.epSquare, 43);
  EXPECT_TRUE(listed(g, "e5d6"));
  EXPECT_EQ(play(g, "e5d6"), 0);
  // The captured pawn stood on d5, square 35, not on the target square 43, so capture and
  // take-back must both treat it separately.
  EXPECT_EQ(g.gameBoard.board[35], EMPTY);
  // Take back the capture itself: the pawn returns to d5.
  EXPECT_EQ(goToPly(g, -1), 0);
  EXPECT_NE(g.gameBoard.board[35], EMPTY);
  EXPECT_TRUE(listed(g, "e5d6"));
}

TEST(GameRecord, BookReEnabledOnlyByEarlyTakeBack) {
  Game& g = fresh();
  std::string moves;
  const char* cycle[4] = {"g1f3 ", "g8f6 ", "f3g1 ", "f6g8 "};
  for (int i = 0; i < 24; ++i) moves += cycle[i % 4];
  play(g, moves);
  // The counter is a global outside Game, so the test empties it by hand. Going back to 23
  // half-moves leaves it at zero; going back to 20 refills it.
  bookMissesLeft = 0;
  goToPly(g, -1);
  EXPECT_EQ(bookMissesLeft, 0);
  goToPly(g, 20);
  EXPECT_EQ(bookMissesLeft, BOOK_MISS_LIMIT);
}

TEST(GameRecord, HistoryGrowsAndShrinks) {
  Game& g = fresh();
  std::string moves;
  const char* cycle[4] = {"g1f3 ", "g8f6 ", "f3g1 ", "f6g8 "};
  for (int i = 0; i < 200; ++i) moves += cycle[i % 4];
  play(g, moves);
  EXPECT_EQ(g.plyIndex, 199);
  EXPECT_GE(g.historyCapacity, 200);
  newGame(g);
  EXPECT_EQ(g.historyCapacity, HISTORY_START_CAPACITY);
}

TEST(GameRecord, CastlingPacking) {
  int32_t c[4] = {CASTLE_DONE, CASTLE_LOST, CASTLE_LOST, CASTLE_ALLOWED};
  const int packed = packCastling(c);
  // Each entry is stored as its value plus one in two bits, first entry lowest: 2 + 64 = 66.
  EXPECT_EQ(packed, 2 | 0 << 2 | 0 << 4 | 1 << 6);
  int32_t back[4];
  unpackCastling(packed, back);
  EXPECT_EQ(memcmp(c, back, sizeof c), 0);
}
