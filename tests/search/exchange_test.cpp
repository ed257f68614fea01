#include <gtest/gtest.h>

#include "board/move_text.h"
#include "eval/prepare.h"
#include "search/exchange.h"
#include "search/make.h"
#include "search/search_thread.h"
#include "search_fixture.h"

// Exchanges on one square: defended and undefended men, x-ray attackers behind the first,
// a king that may only take last, en passant and a quiet move onto an attacked square.
TEST(Exchange, CapturesAreScoredByTheWholeExchange) {
  // Gains in men, priced below by the board's own values (they depend on the position).
  enum Man { P = 1, N = 2, R = 4, K = 8 };
  struct Case {
    const char* fen;
    const char* move;
    int plus, minus;  // men won and lost
  };
  const Case cases[] = {
      {"1k1r4/1pp4p/p7/4p3/8/P5P1/1PP4P/2K1R3 w - - 0 1", "e1e5", P, 0},
      {"1k1r3q/1ppn3p/p4b2/4p3/8/P2N2P1/1PP1R1BP/2K1Q3 w - - 0 1", "d3e5", P, N},
      {"4k3/8/8/3p4/4P3/8/8/4K3 w - - 0 1", "e4d5", P, 0},
      {"3rk3/8/3p4/8/8/8/3R4/3R2K1 w - - 0 1", "d2d6", P, 0},  // the rook behind the first takes back
      {"4k3/4p3/3p4/8/8/8/3R4/4K3 w - - 0 1", "d2d6", P, R},   // a pawn defended by a pawn
      {"4k3/8/8/8/5b2/8/3p4/3K4 w - - 0 1", "d1d2", P, K},     // the king may not take a defended man
      {"4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 1", "e5d6", P, 0},     // en passant
      {"4k3/8/8/8/1p6/8/8/1N2K3 w - - 0 1", "b1c3", 0, N},     // a quiet move onto an attacked square
  };
  for (const Case& c : cases) {
    Game& game = gameFromFen(c.fen);
    exportPosition(game, game.position);
    Position root = game.position;
    prepareEvaluation(root);
    NodeRecord rec;
    loadSearchNode(root, mainSearch.board, rec);
    // The move as the search lists it (en passant marked).
    const Move typed = parseCoordinateMove(c.move, WHITE);
    Move list[MOVE_LIST_SIZE];
    listSearchMoves<WHITE>(mainSearch.board, list, rec.lastMove, rec.castling);
    Move m = 0;
    for (int i = 0; list[i] != 0; ++i)
      if (moveFrom(list[i]) == moveFrom(typed) && moveTo(list[i]) == moveTo(typed)) m = moveCode(list[i]);
    // En passant is listed only after the double step itself.
    if (m == 0 && game.position.board[moveTo(typed)] == EMPTY)
      m = makeMoveWord(moveFrom(typed), moveTo(typed), MOVE_EN_PASSANT);
    ASSERT_NE(m, 0u) << c.fen << " " << c.move;
    // The board's values: the pawn taken, White's knight, rook and king.
    auto worth = [&](int men) {
      int v = 0;
      if (men & P) v += PAWN_VALUE;
      if (men & N) v += mainSearch.board.pieceValue[mainSearch.board.board[moveFrom(m)]];
      if (men & R) v += mainSearch.board.pieceValue[mainSearch.board.board[moveFrom(m)]];
      if (men & K) v += 100000;
      return v;
    };
    EXPECT_EQ(staticExchange<WHITE>(mainSearch.board, m), worth(c.plus) - worth(c.minus)) << c.fen << " " << c.move;
  }
}
