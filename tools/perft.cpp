// quillon-perft DEPTH [FEN]: counts the leaves of the legal move tree with the
// game generators, one line per root move and the total on the last line.
// quillon-perft --search DEPTH [FEN]: the same count with the search's generator,
// play and take back on the SearchBoard; --search-check also compares every
// incremental word with a from-scratch computation after each play, and the network
// accumulator that the moves keep as the search does with a refresh at every node.
// --chess960 (before the depth, with either mode) reads the FEN as Chess960: castling letters
// as X-FEN (KQkq, a file letter for an inner rook) or Shredder-FEN (the rooks' files, HAha), and
// castling printed as the king taking its own rook; its en-passant field is read too.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "board/castling.h"
#include "board/movegen.h"
#include "eval/prepare.h"
#include "files/setup.h"
#include "game/game.h"
#include "game/notation.h"
#include "search/search_perft.h"

namespace {

int usage(const char* message) {
  fprintf(stderr, "quillon-perft: %s\nusage: quillon-perft [--search | --search-check] [--chess960] DEPTH [FEN]\n",
          message);
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  int searchMode = 0;  // 1 search generator, 2 with the from-scratch check
  bool chess960 = false;
  for (; argc > 1 && strncmp(argv[1], "--", 2) == 0; --argc, ++argv) {
    if (strcmp(argv[1], "--search") == 0) searchMode = 1;
    else if (strcmp(argv[1], "--search-check") == 0) searchMode = 2;
    else if (strcmp(argv[1], "--chess960") == 0) chess960 = true;
    else return usage("unknown option");
  }
  if (chess960) castlingNotation.store(CASTLING_KING_TAKES_ROOK);
  if (argc < 2) return usage("missing depth");
  char* end = nullptr;
  const long depth = strtol(argv[1], &end, 10);
  if (*end != '\0' || depth < 1 || depth > 20) return usage("depth must be a number from 1 to 20");
  static Game game;
  initGame(game);
  if (argc > 2) {
    std::string fen;
    for (int i = 2; i < argc; ++i) {
      if (i > 2) fen += ' ';
      fen += argv[i];
    }
    // A Chess960 FEN is read as a front end's, en-passant square included.
    const int r = chess960 ? setupFromBoardFen(game, fen.c_str()) : setupFromFen(game, fen.c_str());
    if (r != 0 || game.resultState == 1) return usage("bad or illegal FEN");
  } else {
    listGameMoves(game);
  }
  const auto start = std::chrono::steady_clock::now();
  uint64_t total = 0;
  if (searchMode) {
    Position root = game.position;
    prepareEvaluation(root);
    uint64_t mismatches = 0;
    SearchBoard board;
    total = searchPerft(board, root, game.sideToMove, 0, int(depth), searchMode == 2, &mismatches, searchMode == 2);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    fprintf(stderr, "time %.3f s, %.0f leaves/s\n", seconds, seconds > 0 ? double(total) / seconds : 0.0);
    if (searchMode == 2) printf("mismatches %llu\n", static_cast<unsigned long long>(mismatches));
    printf("%llu\n", static_cast<unsigned long long>(total));
    destroyGame(game);
    return mismatches == 0 ? 0 : 1;
  }
  char text[8];
  for (const Move* e = game.moveList; *e; ++e) {
    if (isIllegalEntry(*e)) continue;
    uint64_t count = 1;
    if (depth > 1) {
      Move replies[MOVE_LIST_SIZE];
      Position next = game.position;
      makeSideMove(game.sideToMove, replies, moveCode(*e), &next);
      count = perft(next, replies, 1 - game.sideToMove, int(depth) - 1);
    }
    coordinateText(*e, text);
    printf("%s: %llu\n", text, static_cast<unsigned long long>(count));
    total += count;
  }
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  fprintf(stderr, "time %.3f s, %.0f leaves/s\n", seconds, seconds > 0 ? double(total) / seconds : 0.0);
  printf("%llu\n", static_cast<unsigned long long>(total));
  destroyGame(game);
  return 0;
}
