/*
 * Loads small positions into the shared evalBoard and checks three evaluation terms against exact
 * scores. One test runs each listed position through the single term named beside it. The other
 * takes the same positions and a few fuller ones, runs all three terms, mirrors the loaded
 * position in place and expects each score to change sign. Both calls of a term read evalBoard as
 * it stands, so scores have to be taken before the next load or mirroring.
 */
#include <gtest/gtest.h>

#include <utility>

#include "eval/piece_activity.h"
#include "eval_fixture.h"

namespace {

using Term = int (*)(const SearchBoard&, const NodeRecord&);

struct Case {
  const char* fen;
  Term term;
  // Positive favours White and Black's share is subtracted: rook and queen on open files give 38 +
  // 19 = 57, and a Black rook with the same bonus leaves 57 - 38 = 19.
  int expected;
  const char* why;
};

// clang-format off
const Case CASES[] = {
    {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", trappedPieceTerms, 0,
     "start: boxed-in bishops cost 50 a side, queens have their own men around, eight pawn files"},
    {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", pieceCoordinationTerms, 0,
     "start: rooks not connected, both bishop pairs"},
    {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", lateMiddlegameTerms, 0, "start"},

    {"4k3/5p1B/6p1/8/8/8/8/4K3 w - - 0 1", trappedPieceTerms, -475 - 50, "h7 bishop, g6 defended by f7; one free square"},
    {"4k3/4n2B/6p1/8/8/8/8/4K3 w - - 0 1", trappedPieceTerms, -475 - 50, "h7 bishop, g6 defended by the e7 knight"},
    {"4k3/7B/6p1/8/8/8/8/4K3 w - - 0 1", trappedPieceTerms, -50, "h7 bishop, g6 undefended: only short of room"},
    {"4k3/6pN/5p2/8/8/8/8/4K3 w - - 0 1", trappedPieceTerms, -120, "h7 knight behind g7 and f6"},

    {"6rQ/6pp/8/8/8/8/8/K6k w - - 0 1", trappedPieceTerms, -99, "h8 queen, g8 g7 h7 Black"},
    {"6NQ/6PP/8/8/8/8/8/K6k w - - 0 1", trappedPieceTerms, 0, "h8 queen among its own men: 8 - 3 is not above 5"},
    {"6nQ/6PP/8/8/8/8/8/K6k w - - 0 1", trappedPieceTerms, -99, "h8 queen with two neighbours free of Black men"},
    {"4k3/8/8/8/8/8/1P6/RN2K3 w - - 0 1", trappedPieceTerms, 0, "a1 rook is never short of room"},
    {"4k3/8/P7/RP6/P7/8/8/4K3 w - - 0 1", trappedPieceTerms, -70, "a5 rook boxed in by its pawns"},

    {"4k3/pppp4/8/8/8/8/8/4K1QR w - - 0 1", trappedPieceTerms, 0, "pawns on four files: no open-file bonus"},
    {"4k3/ppppp3/8/8/8/8/8/4K1QR w - - 0 1", trappedPieceTerms, 38 + 19, "five files: rook and queen on open files"},
    {"4k2r/ppppp3/8/8/8/8/8/4K1QR w - - 0 1", trappedPieceTerms, 19, "Black rook's bonus cancels White's"},

    {"4k3/8/8/8/8/8/8/3R1RK1 w - - 0 1", pieceCoordinationTerms, 40, "d1 and f1, e1 empty"},
    {"4k3/8/8/8/8/8/8/3RKR2 w - - 0 1", pieceCoordinationTerms, 0, "king between the rooks"},
    {"4k3/8/8/8/3R4/8/8/3R2K1 w - - 0 1", pieceCoordinationTerms, 40, "on one file"},
    {"4k3/8/8/8/8/8/5R2/3R2K1 w - - 0 1", pieceCoordinationTerms, 0, "a knight's step apart"},
    {"4k3/8/8/8/8/8/8/2B1KB2 w - - 0 1", pieceCoordinationTerms, 133, "bishop pair"},
    {"2b1kb2/8/8/8/8/8/8/2B1KB2 w - - 0 1", pieceCoordinationTerms, 0, "both pairs"},

    {"4k3/R7/8/8/8/8/8/4K3 w - - 0 1", lateMiddlegameTerms, 50, "rook on the seventh"},
    {"4k3/7Q/8/8/8/8/r7/4K3 w - - 0 1", lateMiddlegameTerms, 0, "queen on the seventh, Black rook on the second"},
    {"4k3/6bR/7p/8/8/8/8/4K3 w - - 0 1", lateMiddlegameTerms, 50 - 200, "h7 rook behind h6 and g7"},
};
// clang-format on

TEST(PieceActivity, TermsOfListedPositions) {
  for (const Case& c : CASES) {
    NodeRecord node;
    // The side to move that loadFen returns is dropped, because a Term receives only the board and
    // the node.
    loadFen(c.fen, node);
    EXPECT_EQ(c.term(evalBoard, node), c.expected) << c.why << ": " << c.fen;
  }
}

// Replaces the loaded position by its colour mirror slot by slot: each man moves to the
// matching slot of the other colour and its square's rank is mirrored.
void mirrorSlots(NodeRecord& node) {
  // The copy is needed because writing a twin overwrites a slot that the loop has yet to read:
  // slot 0 fills slot 16 long before slot 16 is visited.
  const SearchBoard original = evalBoard;
  // Cleared first, since the loop below writes only occupied squares and a man's old square would
  // otherwise still name its slot.
  for (int& entry : evalBoard.board) entry = EMPTY;
  for (int slot = 0; slot < 32; ++slot) {
    const int square = original.pieceSquare[slot];
    // Flipping bit 4 swaps the colours' halves, 0..15 and 16..31, and keeps the place within the
    // half: slot 3 pairs with slot 19.
    const int twin = slot ^ 16;
    // A negative square marks an absent man and must stay -1; for a real square, ^ 56 flips the
    // rank and keeps the file, so a1 (0) becomes a8 (56).
    evalBoard.pieceSquare[twin] = square < 0 ? -1 : square ^ 56;
    if (square >= 0) evalBoard.board[square ^ 56] = twin;
  }
  // The file masks are the only node words exchanged here; a term that reads another per-colour
  // word would need that one swapped too.
  std::swap(node.pawnFileMask[WHITE], node.pawnFileMask[BLACK]);
}

TEST(PieceActivity, MirroredPositionsScoreNegated) {
  // These have no worked-out scores; they are checked only for the change of sign.
  const char* const extra[] = {
      "r1bq1rk1/pppp1ppp/2n2n2/2b1p3/2B1P3/2N2N2/PPPP1PPP/R1BQ1RK1 w - - 0 1",
      "r4rk1/1b3ppp/p7/1p6/4N3/1B4P1/PP3P1P/2R2RK1 w - - 0 1",
      "2r3k1/pR3ppp/8/8/3b4/6P1/r4PBP/6K1 w - - 0 1",
      "7k/5p1B/4n1p1/8/8/1p6/P1PB4/1K6 w - - 0 1",
  };
  const Term terms[] = {trappedPieceTerms, pieceCoordinationTerms, lateMiddlegameTerms};
  auto check = [&](const char* fen) {
    NodeRecord node;
    loadFen(fen, node);
    int scores[3];
    // All three scores are taken before mirrorSlots, which changes evalBoard itself.
    for (int i = 0; i < 3; ++i) scores[i] = terms[i](evalBoard, node);
    mirrorSlots(node);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(terms[i](evalBoard, node), -scores[i]) << "term " << i << ": " << fen;
  };
  // Each listed position goes through all three terms here, including the two its own entry does
  // not name.
  for (const Case& c : CASES) check(c.fen);
  for (const char* fen : extra) check(fen);
}

}  // namespace
