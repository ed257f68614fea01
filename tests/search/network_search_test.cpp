// The selective search with the network, in process: fixed-depth searches through castling,
// en passant, promotions, captures and null moves on the main thread and on helpers play legal
// moves and take what is free. The debug build compares each evaluated node's accumulator with
// a refresh (and aborts on a difference), so these searches check the incremental updates too.
#include <gtest/gtest.h>

#include "board/move_text.h"
#include "search/helper_threads.h"
#include "search/search_style.h"
#include "search_fixture.h"

namespace {

struct SelectiveWithNetwork {
  SelectiveWithNetwork() {
    searchStyle.store(SEARCH_SELECTIVE);
    evaluationChoice.store(EVALUATION_NETWORK);
  }
  ~SelectiveWithNetwork() { searchStyle.store(SEARCH_CLASSIC); }
};

}  // namespace

TEST(NetworkSearch, FixedDepthSearchesPlayLegalMovesAndTakeWhatIsFree) {
  SelectiveWithNetwork style;
  struct Case {
    const char* fen;
    int depth;
    int threads;
    const char* best;  // "" when any legal move will do
  };
  const Case cases[] = {
      // Castling both ways, en passant, promotions with and without capture.
      {"r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1", 7, 1, ""},
      {"8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1", 9, 1, ""},
      {"n1n5/PPPk4/8/8/8/8/4Kppp/5N1N b - - 0 1", 7, 1, ""},
      // The queen on d4 costs Black more than the knight that takes it.
      {"rnb1kbnr/pppp1ppp/8/4p3/3qP3/5N2/PPPP1PPP/RNBQKB1R w KQkq - 0 3", 6, 1, "f3d4"},
      // The same positions with helpers, whose lines keep accumulators of their own.
      {"r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1", 7, 3, ""},
      {"rnb1kbnr/pppp1ppp/8/4p3/3qP3/5N2/PPPP1PPP/RNBQKB1R w KQkq - 0 3", 6, 3, "f3d4"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fen);
    setSearchThreads(c.threads);
    Game& game = gameFromFen(c.fen);
    const SearchResult r = searchToDepth(game, c.depth);
    EXPECT_NE(legalGameMove(game, r.move), 0u);
    if (c.best[0]) {
      char text[8];
      coordinateText(r.move, text);
      EXPECT_STREQ(text, c.best);
    }
  }
  setSearchThreads(1);
}
