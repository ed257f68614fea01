#include "game/result_text.h"

#include <cstdio>

#include "game/game.h"
#include "game/log.h"
#include "platform/line_reader.h"

const char* gameEndText(const Game& game, int code) {
  switch (code) {
    case GAME_MATE: return game.sideToMove == BLACK ? "1-0 {White mates}" : "0-1 {Black mates}";
    case GAME_STALEMATE: return "1/2-1/2 {Stalemate}";
    case GAME_REPETITION: return "1/2-1/2 {Triple repetition}";
    case GAME_FIFTY_MOVES: return "1/2-1/2 {50 moves rule}";
    case GAME_MATERIAL: return "1/2-1/2 {Insufficient material}";
    default: return nullptr;
  }
}

void printResult(const Game& game, int code, const char* line) {
  // The move text is echoed in printable ASCII only.
  char shown[256];
  printableText(line, shown, sizeof shown);
  switch (code) {
    case GAME_REFUSED: printf("Illegal move (error): %s\n", shown); break;
    case GAME_NO_MATCH: printf("Illegal move: %s\n", shown); break;
    case GAME_PROMOTE: printf("Illegal move (promote?): %s\n", shown); break;
    case GAME_MATE: printf(game.sideToMove == BLACK ? "1-0 {White mates}\n" : "0-1 {Black mates}\n"); break;
    case GAME_STALEMATE: printf("1/2-1/2 {Stalemate}\n"); break;
    case GAME_REPETITION: printf("1/2-1/2 {Triple repetition}\n"); break;
    case GAME_FIFTY_MOVES: printf("1/2-1/2 {50 moves rule}\n"); break;
    case GAME_MATERIAL: printf("1/2-1/2 {Insufficient material}\n"); break;
    case GAME_RESIGN: printf("resign\n"); break;
    default: break;
  }
  fflush(stdout);
  if (code != 0) flushLog();
}
