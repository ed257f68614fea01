// quillon-datagen: training positions from games the engine plays against itself.
//
// Each game starts from the start position (or a line of an openings file) and a few random
// legal plies; a verification search drops starts that are already decided. Both sides then
// play with the selective search at a fixed node budget a move, one search thread, no book.
// Every position searched that is quiet (not in check, best move neither a capture nor a
// promotion, no mate score) is kept with the search's score and, once the game ends, its
// result, as 32-byte records (doc/training-data.md) appended to the output file.
//
// Games run in worker processes, one per thread (the search's root preparation is one per
// process). Game n's opening comes from the seed and n alone and every game starts with
// cleared tables, so a game's records do not depend on the worker that played it; the parent
// writes the games in their order, which makes the file depend only on the seed and the
// options, whatever the thread count.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "board/movegen.h"
#include "board/shared_flags.h"
#include "board/side_constants.h"
#include "eval/nnue.h"
#include "files/setup.h"
#include "files/training_record.h"
#include "game/game.h"
#include "game/thinking.h"
#include "search/helper_threads.h"
#include "search/score.h"
#include "search/search_state.h"
#include "search/search_style.h"
#include "search/ttable.h"

namespace {

// Defaults of the options.
constexpr int DEFAULT_NODES = 5000;
constexpr int DEFAULT_RANDOM_PLIES = 8;  // 8 or 9 plies, drawn per game
constexpr int VERIFY_NODE_FACTOR = 4;    // the verification search of a start gets this many budgets
constexpr int MAX_THREADS = 256;

// Adjudication, in centipawns and plies.
constexpr int DECIDED_START_CP = 1000;  // a start this far from level is dropped
constexpr int WIN_CP = 2000;            // a score beyond it for WIN_PLIES plies in a row wins
constexpr int WIN_PLIES = 5;
constexpr int DRAW_CP = 10;  // a score within it for DRAW_PLIES plies in a row, from DRAW_MIN_PLY on, draws
constexpr int DRAW_PLIES = 12;
constexpr int DRAW_MIN_PLY = 70;
constexpr int MAX_GAME_PLIES = 600;  // a game this long is called a draw
constexpr int MAX_GAME_RECORDS = MAX_GAME_PLIES;

constexpr int ENGINE_UNITS_PER_CP = 4;  // the search scores in 1/400 pawn
constexpr double PROGRESS_SECONDS = 10.0;

struct Options {
  const char* out = nullptr;
  const char* openings = nullptr;
  int threads = 1;
  long long games = 0;      // 0: until `positions`
  long long positions = 0;  // 0: until `games`
  int nodes = DEFAULT_NODES;
  int randomPlies = DEFAULT_RANDOM_PLIES;
  unsigned long long seed = 1;
};

int usage() {
  fprintf(stderr,
          "usage: quillon-datagen --out FILE (--games N | --positions N) [--threads N] [--nodes N] [--seed N]\n"
          "                       [--random-plies N] [--openings FILE]\n");
  return 2;
}

void help() {
  printf(
      "quillon-datagen: training positions from the engine's games against itself.\n\n"
      "  --out FILE          append the records to FILE (created when missing)\n"
      "  --games N           play N games, or\n"
      "  --positions N       play until at least N positions are written\n"
      "  --threads N         games played at once, one process each (default 1)\n"
      "  --nodes N           node budget of a move's search (default %d)\n"
      "  --seed N            seed of the random openings (default 1)\n"
      "  --random-plies N    random plies after the start, N or N + 1 (default %d)\n"
      "  --openings FILE     start from the FEN lines of FILE ('#' comments) instead of the start position\n\n"
      "The file depends only on the seed and the options, whatever the thread count.\n"
      "Progress goes to standard error; records are 32 bytes (doc/training-data.md).\n",
      DEFAULT_NODES, DEFAULT_RANDOM_PLIES);
}

bool readNumber(const char* text, long long low, long long high, long long* value) {
  char* end = nullptr;
  const long long v = strtoll(text, &end, 10);
  if (end == text || *end != '\0' || v < low || v > high) return false;
  *value = v;
  return true;
}

// splitmix64: the game's random numbers from the seed and the game number.
uint64_t mix(uint64_t& state) {
  uint64_t z = (state += 0x9e3779b97f4a7c15ull);
  z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
  z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
  return z ^ (z >> 31);
}

std::vector<std::string> readOpenings(const char* path) {
  std::vector<std::string> lines;
  FILE* f = fopen(path, "r");
  if (!f) return lines;
  char line[512];
  while (fgets(line, sizeof line, f)) {
    line[strcspn(line, "\r\n")] = '\0';
    if (line[0] != '\0' && line[0] != '#') lines.push_back(line);
  }
  fclose(f);
  return lines;
}

// ---------------------------------------------------------------------------------------
// One game, played in a worker.

struct GameRecords {
  int count = 0;
  TrainingPosition pos[MAX_GAME_RECORDS];
};

bool sideInCheck(const Game& game) {
  const int kingSq = game.gameBoard.pieceSquare[sideConstants[game.sideToMove].kingSlot];
  return kingSq >= 0 && squareAttacked(game.position, kingSq, 1 - game.sideToMove);
}

void describe(const Game& game, int halfmoves, int fullmove, TrainingPosition& p) {
  const GameBoard& b = game.gameBoard;
  for (int sq = 0; sq < 64; ++sq) {
    const int slot = b.board[sq];
    p.man[sq] = slot == EMPTY ? int8_t(-1) : int8_t((slot >= 16 ? 6 : 0) + nnue::featureKindOf[b.pieceKind[slot]]);
  }
  p.side = game.sideToMove;
  p.castling = (game.castling[WHITE_SHORT] == CASTLE_ALLOWED ? TRAINING_WHITE_SHORT : 0) |
               (game.castling[WHITE_LONG] == CASTLE_ALLOWED ? TRAINING_WHITE_LONG : 0) |
               (game.castling[BLACK_SHORT] == CASTLE_ALLOWED ? TRAINING_BLACK_SHORT : 0) |
               (game.castling[BLACK_LONG] == CASTLE_ALLOWED ? TRAINING_BLACK_LONG : 0);
  p.epFile = game.epSquare != 0 ? fileOf(game.epSquare) : TRAINING_NO_EN_PASSANT;
  p.halfmoves = halfmoves;
  p.fullmove = fullmove;
}

// Searches the game's position with `nodes`; the move word, score in the high half.
int search(Game& game, int nodes) {
  game.nodeLimit = uint64_t(nodes);
  game.depthLimit = MAX_PLY;
  game.targetTime = game.maxTime = NO_TIME_LIMIT;
  game.ponderMove = game.ponderReply = 0;
  engineState.stopRequest.store(0);
  return think(game).word;
}

int legalMoveCount(const Game& game, Move* legal) {
  int n = 0;
  for (const Move* e = game.moveList; *e != 0; ++e)
    if (!isIllegalEntry(*e)) legal[n++] = moveCode(*e);
  return n;
}

// Plays game `index`; false when its start was dropped. The records get the result.
bool playGame(Game& game, const Options& o, const std::vector<std::string>& openings, long long index,
              GameRecords& out) {
  uint64_t rng = o.seed * 0x2545f4914f6cdd1dull + uint64_t(index);
  mix(rng);
  newGame(game);
  srand(unsigned(mix(rng)));
  if (!openings.empty()) {
    const std::string& fen = openings[mix(rng) % openings.size()];
    if (setupFromFen(game, fen.c_str()) != 0 || game.resultState != RESULT_ON) return false;
  }
  // The side to move's moves: a null move of the other side lists them.
  exportPosition(game, game.position);
  makeSideMove(1 - game.sideToMove, game.moveList, 0, &game.position);
  out.count = 0;
  int ply = 0, halfmoves = 0;
  const int firstSide = game.sideToMove;
  Move legal[MOVE_LIST_SIZE];

  // Random plies.
  const int randomPlies = o.randomPlies + int(mix(rng) % 2);
  for (int i = 0; i < randomPlies; ++i) {
    const int n = legalMoveCount(game, legal);
    if (n == 0) return false;
    if (makeGameMove(game, legal[mix(rng) % uint64_t(n)]) != GAME_GOES_ON) return false;
    ++ply;
  }
  if (legalMoveCount(game, legal) == 0) return false;

  // A start already decided teaches little.
  const int verify = search(game, o.nodes * VERIFY_NODE_FACTOR);
  if (verify == -1 || abs(moveScore(Move(verify))) > DECIDED_START_CP * ENGINE_UNITS_PER_CP) return false;

  int result = RESULT_DRAW;
  int winStreak = 0, drawStreak = 0;
  for (;;) {
    const int word = search(game, o.nodes);
    if (word == -1) break;
    const Move move = moveCode(Move(word));
    const int score = moveScore(Move(word));
    const int whiteScore = game.sideToMove == WHITE ? score : -score;
    const bool mateScore = score > SCORE_MATE_BOUND || score < -SCORE_MATE_BOUND;

    // Keep the quiet positions.
    const bool tactical =
        game.gameBoard.board[moveTo(move)] != EMPTY || isPromotion(move) || moveKind(move) == MOVE_EN_PASSANT;
    if (!mateScore && !tactical && !sideInCheck(game) && out.count < MAX_GAME_RECORDS) {
      TrainingPosition& p = out.pos[out.count++];
      describe(game, halfmoves, 1 + (ply + (firstSide == BLACK ? 1 : 0)) / 2, p);
      p.score = whiteScore / ENGINE_UNITS_PER_CP;
    }

    // Adjudication on the search's scores.
    const int cp = mateScore ? (whiteScore > 0 ? WIN_CP : -WIN_CP) : whiteScore / ENGINE_UNITS_PER_CP;
    if (abs(cp) >= WIN_CP) {
      winStreak = winStreak != 0 && (winStreak > 0) == (cp > 0) ? winStreak + (cp > 0 ? 1 : -1) : (cp > 0 ? 1 : -1);
    } else {
      winStreak = 0;
    }
    drawStreak = abs(cp) <= DRAW_CP && ply >= DRAW_MIN_PLY ? drawStreak + 1 : 0;
    if (winStreak >= WIN_PLIES || winStreak <= -WIN_PLIES) {
      result = winStreak > 0 ? RESULT_WHITE_WINS : RESULT_BLACK_WINS;
      break;
    }
    if (drawStreak >= DRAW_PLIES || ply >= MAX_GAME_PLIES) break;

    // The move, and the game's own rules.
    const int mover = game.gameBoard.board[moveFrom(move)];
    const bool irreversible = game.gameBoard.pieceKind[mover] > KNIGHT || game.gameBoard.board[moveTo(move)] != EMPTY;
    const int moverSide = game.sideToMove;
    const int r = makeGameMove(game, move);
    ++ply;
    halfmoves = irreversible ? 0 : halfmoves + 1;
    if (r == GAME_MATE) {
      result = moverSide == WHITE ? RESULT_WHITE_WINS : RESULT_BLACK_WINS;
      break;
    }
    if (r != GAME_GOES_ON) break;  // stalemate, repetition, fifty moves, too little material
  }
  for (int i = 0; i < out.count; ++i) out.pos[i].result = result;
  return true;
}

// A game on the pipe: its number, its record count, the records.
struct GameHeader {
  int64_t index;
  int32_t count;
  int32_t dropped;  // 1 when the start was dropped (no records)
};

bool writeAll(int fd, const void* data, size_t size) {
  const char* p = static_cast<const char*>(data);
  while (size > 0) {
    const ssize_t n = write(fd, p, size);
    if (n < 0) return false;
    p += n;
    size -= size_t(n);
  }
  return true;
}

[[noreturn]] void runWorker(int worker, const Options& o, int fd) {
  signal(SIGINT, SIG_IGN);  // the parent decides when to stop
  static Game game;
  initGame(game);
  if (allocateTables(0) < 0) _exit(1);
  engineState.postThinking.store(0);
  searchStyle.store(SEARCH_SELECTIVE);
  setSearchThreads(1);
  const std::vector<std::string> openings = o.openings ? readOpenings(o.openings) : std::vector<std::string>{};
  static GameRecords records;
  std::vector<TrainingRecord> packed(MAX_GAME_RECORDS);
  for (long long g = worker; o.games == 0 || g < o.games; g += o.threads) {
    const bool kept = playGame(game, o, openings, g, records);
    GameHeader h{g, 0, kept ? 0 : 1};
    if (kept)
      for (int i = 0; i < records.count; ++i)
        if (packTrainingRecord(records.pos[i], packed[h.count])) ++h.count;
    if (!writeAll(fd, &h, sizeof h) || !writeAll(fd, packed.data(), sizeof(TrainingRecord) * size_t(h.count))) _exit(1);
  }
  _exit(0);
}

// ---------------------------------------------------------------------------------------
// The parent: starts the workers, writes the games in order, reports progress.

volatile sig_atomic_t interrupted = 0;
void onInterrupt(int) { interrupted = 1; }

struct Pending {
  bool dropped;
  std::vector<TrainingRecord> records;
};

struct WorkerPipe {
  pid_t pid = -1;
  int fd = -1;
  std::vector<unsigned char> buffer;
};

// Opens the output for appending; a file cut inside a record loses that record first.
int openOutput(const char* path) {
  const int fd = open(path, O_WRONLY | O_CREAT | O_APPEND, 0644);
  if (fd < 0) return -1;
  struct stat st {};
  if (fstat(fd, &st) == 0 && st.st_size % TRAINING_RECORD_BYTES != 0) {
    if (ftruncate(fd, st.st_size - st.st_size % TRAINING_RECORD_BYTES) != 0) {
      close(fd);
      return -1;
    }
  }
  return fd;
}

// Moves the complete games out of a worker's buffer.
void takeGames(WorkerPipe& w, std::map<long long, Pending>& pending) {
  size_t at = 0;
  while (w.buffer.size() - at >= sizeof(GameHeader)) {
    GameHeader h;
    memcpy(&h, w.buffer.data() + at, sizeof h);
    const size_t bytes = sizeof h + sizeof(TrainingRecord) * size_t(h.count);
    if (w.buffer.size() - at < bytes) break;
    Pending p{h.dropped != 0, std::vector<TrainingRecord>(size_t(h.count))};
    if (h.count > 0)  // a dropped start has no records (and an empty vector no storage)
      memcpy(p.records.data(), w.buffer.data() + at + sizeof h, sizeof(TrainingRecord) * size_t(h.count));
    pending[h.index] = std::move(p);
    at += bytes;
  }
  w.buffer.erase(w.buffer.begin(), w.buffer.begin() + long(at));
}

int runParent(const Options& o) {
  const int out = openOutput(o.out);
  if (out < 0) {
    fprintf(stderr, "quillon-datagen: cannot open %s: %s\n", o.out, strerror(errno));
    return 1;
  }
  if (o.openings && readOpenings(o.openings).empty()) {
    fprintf(stderr, "quillon-datagen: no FEN lines in %s\n", o.openings);
    return 1;
  }
  signal(SIGINT, onInterrupt);
  signal(SIGTERM, onInterrupt);
  signal(SIGPIPE, SIG_IGN);
  std::vector<WorkerPipe> workers(size_t(o.threads));
  for (int i = 0; i < o.threads; ++i) {
    int fds[2];
    if (pipe(fds) != 0) return 1;
    const pid_t pid = fork();
    if (pid < 0) return 1;
    if (pid == 0) {
      close(fds[0]);
      close(out);
      for (int j = 0; j < i; ++j) close(workers[size_t(j)].fd);
      runWorker(i, o, fds[1]);
    }
    close(fds[1]);
    workers[size_t(i)].pid = pid;
    workers[size_t(i)].fd = fds[0];
  }

  const auto start = std::chrono::steady_clock::now();
  auto lastReport = start;
  std::map<long long, Pending> pending;
  long long nextGame = 0, games = 0, dropped = 0, written = 0;
  bool writeFailed = false;
  int open = o.threads;
  auto done = [&] { return (o.games > 0 && nextGame >= o.games) || (o.positions > 0 && written >= o.positions); };
  std::vector<pollfd> polls;
  while (!interrupted && !done() && open > 0 && !writeFailed) {
    polls.clear();
    for (const WorkerPipe& w : workers)
      if (w.fd >= 0) polls.push_back(pollfd{w.fd, POLLIN, 0});
    if (poll(polls.data(), nfds_t(polls.size()), 1000) < 0 && errno != EINTR) break;
    for (const pollfd& p : polls) {
      if (!(p.revents & (POLLIN | POLLHUP | POLLERR))) continue;
      for (WorkerPipe& w : workers) {
        if (w.fd != p.fd) continue;
        unsigned char chunk[65536];
        const ssize_t n = read(w.fd, chunk, sizeof chunk);
        if (n <= 0) {
          close(w.fd);
          w.fd = -1;
          --open;
        } else {
          w.buffer.insert(w.buffer.end(), chunk, chunk + n);
          takeGames(w, pending);
        }
      }
    }
    // The games in their order.
    while (!done() && !pending.empty() && pending.begin()->first == nextGame) {
      Pending& g = pending.begin()->second;
      if (g.dropped) ++dropped;
      else ++games;
      if (!g.records.empty() && !writeAll(out, g.records.data(), sizeof(TrainingRecord) * g.records.size())) {
        fprintf(stderr, "quillon-datagen: cannot write %s: %s\n", o.out, strerror(errno));
        writeFailed = true;
        break;
      }
      written += (long long)g.records.size();
      pending.erase(pending.begin());
      ++nextGame;
    }
    const auto now = std::chrono::steady_clock::now();
    if (std::chrono::duration<double>(now - lastReport).count() >= PROGRESS_SECONDS || done()) {
      lastReport = now;
      const double seconds = std::chrono::duration<double>(now - start).count();
      const double rate = seconds > 0 ? double(written) / seconds : 0;
      char left[64] = "";
      if (o.positions > 0 && rate > 0)
        snprintf(left, sizeof left, ", %.0f s left", double(o.positions - written) / rate);
      else if (o.games > 0 && games + dropped > 0)
        snprintf(left, sizeof left, ", %.0f s left", seconds * double(o.games - nextGame) / double(nextGame));
      fprintf(stderr, "games %lld (dropped starts %lld), positions %lld, %.0f positions/s (%.0f a thread)%s\n", games,
              dropped, written, rate, rate / o.threads, left);
    }
  }
  for (WorkerPipe& w : workers) {
    if (w.fd >= 0) close(w.fd);
    kill(w.pid, SIGTERM);
  }
  for (WorkerPipe& w : workers) waitpid(w.pid, nullptr, 0);
  close(out);
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  fprintf(stderr, "done: games %lld, dropped starts %lld, positions %lld in %.0f s\n", games, dropped, written,
          seconds);
  return writeFailed ? 1 : 0;
}

}  // namespace

int main(int argc, char** argv) {
  Options o;
  for (int i = 1; i < argc; ++i) {
    const char* a = argv[i];
    if (strcmp(a, "--help") == 0 || strcmp(a, "-h") == 0) {
      help();
      return 0;
    }
    if (i + 1 >= argc) return usage();
    const char* v = argv[++i];
    long long n = 0;
    if (strcmp(a, "--out") == 0) o.out = v;
    else if (strcmp(a, "--openings") == 0) o.openings = v;
    else if (strcmp(a, "--threads") == 0 && readNumber(v, 1, MAX_THREADS, &n)) o.threads = int(n);
    else if (strcmp(a, "--games") == 0 && readNumber(v, 1, 1000000000000LL, &n)) o.games = n;
    else if (strcmp(a, "--positions") == 0 && readNumber(v, 1, 1000000000000LL, &n)) o.positions = n;
    else if (strcmp(a, "--nodes") == 0 && readNumber(v, 1, 100000000, &n)) o.nodes = int(n);
    else if (strcmp(a, "--random-plies") == 0 && readNumber(v, 0, 100, &n)) o.randomPlies = int(n);
    else if (strcmp(a, "--seed") == 0 && readNumber(v, 0, 1000000000000000000LL, &n)) o.seed = (unsigned long long)n;
    else return usage();
  }
  if (!o.out || (o.games == 0 && o.positions == 0)) return usage();
  return runParent(o);
}
