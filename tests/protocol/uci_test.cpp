// The UCI front end through the real executable: the handshake, positions replayed with every
// kind of move, go and its limits, the answers that wait for stop or ponderhit, mate scores,
// malformed positions and the options.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "book/probe_fixture.h"
#include "game/time_control.h"
#include "protocol/book_line.h"
#include "search/search_state.h"
#include "support/engine_session.h"

namespace {

using Clock = std::chrono::steady_clock;

long long msSince(Clock::time_point t0) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - t0).count();
}

// A reply on a clock of a second or two comes within this even on a busy machine; a think
// that waits for stop never does.
constexpr long long LOOSE_REPLY_MS = 5000;

bool startsWith(const std::string& s, const std::string& prefix) { return s.rfind(prefix, 0) == 0; }

int countPrefix(const Lines& lines, const std::string& prefix) {
  int n = 0;
  for (const std::string& l : lines) n += startsWith(l, prefix);
  return n;
}

// A session switched to UCI: the banner is read, "uci" answered up to "uciok".
struct Uci : EngineSession {
  Lines handshake;
  explicit Uci(const std::string& dir = makeTempDir()) : EngineSession(dir) {
    EXPECT_TRUE(started);
    sendLine(e, "uci");
    std::string line;
    while (readLine(e, line, replyMs)) {
      handshake.push_back(line);
      if (line == "uciok") break;
    }
  }
  // Sends the lines, then "isready": everything before "readyok".
  Lines say(const Lines& lines) {
    for (const std::string& l : lines) sendLine(e, l);
    sendLine(e, "isready");
    Lines out;
    std::string line;
    while (readLine(e, line, replyMs)) {
      if (line == "readyok") return out;
      out.push_back(line);
    }
    out.push_back("<no readyok>");
    return out;
  }
  // Reads up to the "bestmove" line: the lines before it in `lines`, its move returned ("" on timeout).
  std::string awaitBestMove(Lines& lines, int timeoutMs = 60000) {
    std::string line;
    const auto t0 = Clock::now();
    while (readLine(e, line, int(timeoutMs - msSince(t0)))) {
      if (startsWith(line, "bestmove ")) {
        bestLine = line;
        return line.substr(9, line.find(' ', 9) - 9);
      }
      lines.push_back(line);
    }
    return "";
  }
  std::string awaitBestMove() {
    Lines ignored;
    return awaitBestMove(ignored);
  }
  // The game's position as the engine holds it ("d").
  std::string key() {
    const Lines lines = say({"d"});
    if (lines.size() == 1) return lines[0];
    std::string all = "<lines:";
    for (const std::string& l : lines) all.append(" | ").append(l);
    return all;
  }
  std::string bestLine;
};

}  // namespace

TEST(Uci, HandshakeOptionsAndReadiness) {
  Uci s;
  ASSERT_FALSE(s.handshake.empty());
  EXPECT_EQ(s.handshake.front(), "id name Quillon 1.0");
  EXPECT_TRUE(startsWith(s.handshake[1], "id author "));
  EXPECT_EQ(s.handshake.back(), "uciok");
  for (const char* option :
       {"Hash type spin", "Ponder type check", "OwnBook type check", "BookFile type string",
        "GaviotaTbPath type string", "GaviotaTbCache type spin", "Draw Score type spin", "Log type check default true",
        "Move Overhead type spin default 10 min 0 max 5000", "UCI_AnalyseMode type check default false"})
    EXPECT_EQ(countPrefix(s.handshake, std::string("option name ") + option), 1) << option;
  // The table cache as the configuration file bounds it: 1 to 64 megabytes, 1 when unset.
  EXPECT_EQ(countPrefix(s.handshake, "option name GaviotaTbCache type spin default 1 min 1 max 64"), 1);
  for (const auto& [line, shown] : {std::pair{"TB_CACHE_SIZE=16", 16}, std::pair{"TB_CACHE_SIZE=100", 64}}) {
    const std::string dir = makeTempDir();
    std::ofstream(dir + "/quillon.cfg") << line << "\n";
    Uci configured(dir);
    EXPECT_EQ(countPrefix(configured.handshake,
                          "option name GaviotaTbCache type spin default " + std::to_string(shown) + " min 1 max 64"),
              1)
        << line;
  }
  EXPECT_EQ(s.say({}), Lines{});
  EXPECT_EQ(s.say({"debug on", "ucinewgame", "position startpos", "", "  "}), Lines{});
  EXPECT_EQ(s.say({"xyzzy"}), Lines{"info string unknown command: xyzzy"});
  // Options: known ones in silence, the rest named back.
  EXPECT_EQ(s.say({"setoption name Hash value 64", "setoption name Draw Score value -25",
                   "setoption name Draw Value value -25", "setoption name Move Overhead value 30",
                   "setoption name Ponder value true", "setoption name Clear Hash"}),
            Lines{});
  EXPECT_EQ(s.say({"setoption name Nonsense value 3"}), Lines{"info string unknown option or value: Nonsense"});
  // A spin value out of range is brought into it, and said.
  EXPECT_EQ(s.say({"setoption name MultiPV value 99", "setoption name Draw Score value -9000",
                   "setoption name Move Overhead value 6000", "setoption name Threads value 0"}),
            (Lines{"info string MultiPV clamped to 16", "info string Draw Score clamped to -8000",
                   "info string Move Overhead clamped to 5000", "info string Threads clamped to 1"}));
  EXPECT_EQ(s.say({"setoption name Log value false", "setoption name Log value maybe"}),
            Lines{"info string unknown option or value: Log"});
  // Every check option takes true or false in any case and refuses anything else alike.
  for (const char* check : {"Ponder", "OwnBook", "Log", "UCI_LimitStrength", "UCI_AnalyseMode", "UCI_Chess960"}) {
    const std::string set = std::string("setoption name ") + check + " value ";
    EXPECT_EQ(s.say({set + "TRUE", set + "false"}), Lines{}) << check;
    for (const char* bad : {"0", "1", "maybe", "", "truest"})
      EXPECT_EQ(s.say({set + bad}), Lines{std::string("info string unknown option or value: ") + check})
          << check << " " << bad;
  }
  EXPECT_EQ(s.say({"setoption"}), Lines{"info string setoption without a name"});
  EXPECT_EQ(finishEngine(s.e), 0);
}

TEST(Uci, SearchStyleOption) {
  Uci s;
  const std::string selective = "option name Search type combo default selective var classic var selective";
  EXPECT_EQ(countPrefix(s.handshake, selective), 1);
  EXPECT_EQ(s.say({"setoption name Search value classic"}), Lines{});
  EXPECT_EQ(countPrefix(s.say({"uci"}), "option name Search type combo default classic var classic var selective"), 1);
  EXPECT_EQ(s.say({"setoption name Search value fast"}), Lines{"info string unknown option or value: Search"});
  EXPECT_EQ(s.say({"setoption name Search value Selective"}), Lines{});
  EXPECT_EQ(countPrefix(s.say({"uci"}), selective), 1);
  EXPECT_EQ(finishEngine(s.e), 0);
}

// Each game replayed move by move holds the position its FEN describes: castling on both
// wings, en passant (the right after the double step and the capture), promotions.
TEST(Uci, PositionsReplayEveryKindOfMove) {
  struct Case {
    const char* moves;
    const char* fen;
  };
  const Case cases[] = {
      {"startpos moves e2e4 e7e5 g1f3 b8c6 f1c4 g8f6 e1g1",
       "fen r1bqkb1r/pppp1ppp/2n2n2/4p3/2B1P3/5N2/PPPP1PPP/RNBQ1RK1 b kq - 5 4"},
      {"startpos moves d2d4 d7d5 c1f4 c8f5 b1c3 b8c6 d1d2 d8d7 e1c1 e8c8",
       "fen 2kr1bnr/pppqpppp/2n5/3p1b2/3P1B2/2N5/PPPQPPPP/2KR1BNR w - - 8 6"},
      {"startpos moves e2e4 a7a6 e4e5 d7d5", "fen rnbqkbnr/1pp1pppp/p7/3pP3/8/8/PPPP1PPP/RNBQKBNR w KQkq d6 0 3"},
      {"startpos moves e2e4 a7a6 e4e5 d7d5 e5d6", "fen rnbqkbnr/1pp1pppp/p2P4/8/8/8/PPPP1PPP/RNBQKBNR b KQkq - 0 3"},
      {"fen 8/P6k/8/8/8/8/8/K7 w - - 0 1 moves a7a8q", "fen Q7/7k/8/8/8/8/8/K7 b - - 0 1"},
      {"fen 8/P6k/8/8/8/8/8/K7 w - - 0 1 moves a7a8n", "fen N7/7k/8/8/8/8/8/K7 b - - 0 1"},
  };
  Uci s;
  const std::string start = s.key();
  for (const Case& c : cases) {
    EXPECT_EQ(s.say({std::string("position ") + c.moves}), Lines{}) << c.moves;
    const std::string replayed = s.key();
    EXPECT_EQ(s.say({std::string("position ") + c.fen}), Lines{}) << c.fen;
    EXPECT_EQ(replayed, s.key()) << c.moves;
    EXPECT_NE(replayed, start) << c.moves;
  }
}

// A malformed position is refused with an info string; the last good one stays, or the start
// position when there was none.
TEST(Uci, MalformedPositionsLeaveTheLastGoodOne) {
  Uci s;
  const std::string start = s.key();
  EXPECT_EQ(countPrefix(s.say({"position startpos moves e2e4 e7e9"}), "info string position refused"), 1);
  EXPECT_EQ(s.key(), start);
  s.say({"position startpos moves e2e4"});
  const std::string afterE4 = s.key();
  ASSERT_NE(afterE4, start);
  for (const char* bad :
       {"position startpos moves e2e4 e7e5 e1e3", "position fen rnbqkbnr/pppppppp/8/8 w", "position fen", "position",
        "position sideways", "position startpos e2e4", "position fen 8/8/8/8/8/8/8/8 w - - 0 1",
        "position fen k7/8/8/8/8/8/8/K6R w - - 0 1 moves h1h8 a8a7 h8h9",
        "position startpos moves f2f3 e7e5 g2g4 d8h4 a2a3",
        // Pawns on the first or last rank.
        "position fen pppppppp/4k3/8/8/8/8/4K3/PPPPPPPP w - - 0 1", "position fen P3k3/8/8/8/8/8/8/4K3 w - - 0 1",
        "position fen 4k3/8/8/8/8/8/8/4K2p b - - 0 1 moves h1g1",
        // Fields after the board: a side that must be w or b, castling letters, an en-passant
        // square on the third or sixth rank, counters of digits, and nothing after them.
        "position fen 4k3/8/8/8/8/8/8/4K2R x - - 0 1", "position fen 4k3/8/8/8/8/8/8/4K2R",
        "position fen 4k3/8/8/8/8/8/8/4K2R white", "position fen 4k3/8/8/8/8/8/8/4K2R w XYZ - 0 1",
        "position fen 4k3/8/8/8/8/8/8/4K2R w KK - 0 1", "position fen 4k3/8/8/8/8/8/8/4K2R w KQkqK - 0 1",
        "position fen 4k3/8/8/8/8/8/8/4K2R w K z9 0 1", "position fen 4k3/8/8/8/8/8/8/4K2R w K e4 0 1",
        "position fen 4k3/8/8/8/8/8/8/4K2R w K - -1 1", "position fen 4k3/8/8/8/8/8/8/4K2R w K - 0 -1",
        "position fen 4k3/8/8/8/8/8/8/4K2R w K - 0 12345678901234567890",
        "position fen 4k3/8/8/8/8/8/8/4K2R w K - 0 1 extra", "position fen 4k3/8/8/8/8/8/8/4K2R w K - 0 1x"}) {
    EXPECT_EQ(countPrefix(s.say({bad}), "info string position refused"), 1) << bad;
    EXPECT_EQ(s.key(), afterE4) << bad;
  }
  // Well-formed FENs with fields left off still set up.
  for (const char* good : {"position fen 4k3/8/8/8/8/8/8/4K2R b", "position fen 4k3/8/8/8/8/8/8/4K2R w K",
                           "position fen 4k3/8/8/8/8/8/8/4K2R w - -", "position fen 4k3/8/8/8/8/8/8/4K2R w K - 7",
                           "position fen 4k3/8/8/8/8/8/8/4K2R w K - 7 40 moves h1h2"})
    EXPECT_EQ(countPrefix(s.say({good}), "info string position refused"), 0) << good;
  // The game goes on from it.
  s.say({"position startpos moves e2e4 e7e5"});
  EXPECT_NE(s.key(), afterE4);
  sendLine(s.e, "go depth 2");
  EXPECT_FALSE(s.awaitBestMove().empty());
}

// UCI_Chess960: FENs with either kind of castling letters, castling read and written as the
// king taking its own rook, the FEN written back as given; off again, standard chess.
TEST(Uci, Chess960PositionsAndCastling) {
  Uci s;
  EXPECT_EQ(countPrefix(s.handshake, "option name UCI_Chess960 type check default false"), 1);
  const std::string info = "info string position: ";
  s.say({"setoption name UCI_Chess960 value true"});
  s.say({"position startpos"});
  EXPECT_EQ(s.key(), info + "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w HAha - 0 1");
  struct Case {
    const char* position;
    const char* fen;  // as "d" writes it back
  };
  const Case cases[] = {
      // The king on g1 castles with h1 and stays; Black's king and rook trade squares.
      {"fen 2rk3r/8/8/8/8/8/8/R5KR w HAhc - 0 1 moves g1h1 d8c8", "2kr3r/8/8/8/8/8/8/R4RK1 w - - 2 2"},
      {"fen 2rk3r/8/8/8/8/8/8/R5KR w KQkq - 0 1 moves g1h1", "2rk3r/8/8/8/8/8/8/R4RK1 b kq - 1 1"},
      {"startpos moves e2e4 e7e5 g1f3 b8c6 f1c4 g8f6 e1h1",
       "r1bqkb1r/pppp1ppp/2n2n2/4p3/2B1P3/5N2/PPPP1PPP/RNBQ1RK1 b ha - 5 4"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(s.say({std::string("position ") + c.position}), Lines{}) << c.position;
    EXPECT_EQ(s.key(), info + c.fen) << c.position;
  }
  // The king's two-square step is no castling here; bad castling letters are an illegal set-up.
  const std::string kept = s.key();
  for (const char* bad :
       {"position startpos moves e2e4 e7e5 g1f3 b8c6 f1c4 g8f6 e1g1", "position fen 2rk3r/8/8/8/8/8/8/R5KR w C - 0 1",
        "position fen 2rk3r/8/8/8/8/8/8/R5KR w HK - 0 1"}) {
    EXPECT_EQ(countPrefix(s.say({bad}), "info string position refused"), 1) << bad;
    EXPECT_EQ(s.key(), kept) << bad;
  }
  s.say({"position fen 2rk3r/8/8/8/8/8/8/R5KR w HAhc - 0 1"});
  sendLine(s.e, "go depth 1 searchmoves g1h1");
  EXPECT_EQ(s.awaitBestMove(), "g1h1");
  s.say({"setoption name UCI_Chess960 value false", "position startpos moves e2e4 e7e5 g1f3 b8c6 f1c4 g8f6 e1g1"});
  EXPECT_EQ(s.key(), info + "r1bqkb1r/pppp1ppp/2n2n2/4p3/2B1P3/5N2/PPPP1PPP/RNBQ1RK1 b kq - 5 4");
  EXPECT_EQ(countPrefix(s.say({"position startpos moves e2e4 e7e5 g1f3 b8c6 f1c4 g8f6 e1h1"}),
                        "info string position refused"),
            1);
}

// A go field without its number is ignored and said; the next word keeps its meaning, so the
// searchmoves restriction and the move time after it still hold.
TEST(Uci, GoFieldsWithoutTheirNumberAreIgnored) {
  Uci s;
  s.say({"position startpos"});
  sendLine(s.e, "go nodes searchmoves b2b3 movetime 300");
  Lines lines;
  EXPECT_EQ(s.awaitBestMove(lines), "b2b3");
  EXPECT_EQ(countPrefix(lines, "info string go field without its number, ignored: nodes"), 1);
  sendLine(s.e, "go depth x wtime btime 1000 movetime 100 winc");
  lines.clear();
  EXPECT_FALSE(s.awaitBestMove(lines).empty());
  for (const char* field : {"depth", "wtime", "winc"})
    EXPECT_EQ(countPrefix(lines, std::string("info string go field without its number, ignored: ") + field), 1)
        << field;
}

// Every search that searched a move ends with a complete info line, its variation starting with
// the move played, right before bestmove: on a small node limit, after stop, and at a strength
// level; a multi-line search with its last iteration's lines.
TEST(Uci, AFullInfoLineClosesEverySearch) {
  Uci s;
  struct Case {
    Lines setUp;
    const char* go;
  };
  const Case cases[] = {
      {{}, "go nodes 100"},
      {{}, "go depth 1"},
      {{}, "go movetime 30"},
      {{}, "go infinite"},
      {{"setoption name MultiPV value 3"}, "go depth 4"},
      {{"setoption name MultiPV value 1", "setoption name UCI_LimitStrength value true",
        "setoption name UCI_Elo value 1200"},
       "go depth 3"},
  };
  for (const Case& c : cases) {
    Lines setUp = c.setUp;
    setUp.push_back("position startpos moves e2e4");
    s.say(setUp);
    sendLine(s.e, c.go);
    Lines lines;
    if (std::string(c.go) == "go infinite") {
      // Stopped once it has searched a move.
      std::string line;
      ASSERT_TRUE(readUntil(s.e, "info depth", line, 20000));
      sendLine(s.e, "stop");
    }
    const std::string best = s.awaitBestMove(lines);
    ASSERT_FALSE(lines.empty()) << c.go;
    const std::string& last = lines.back();
    for (const char* field :
         {"info depth ", " seldepth ", " score ", " nodes ", " nps ", " hashfull ", " tbhits ", " time "})
      EXPECT_NE(last.find(field), std::string::npos) << c.go << ": " << field << " in " << last;
    if (last.find(" multipv ") == std::string::npos) {
      EXPECT_NE(last.find(" pv " + best), std::string::npos) << c.go << ": " << last;
      continue;
    }
    // Several lines (MultiPV, or a strength level's lines): the move played heads one of the
    // last iteration's.
    const std::string depth = last.substr(0, last.find(" seldepth "));
    bool found = false;
    for (const std::string& l : lines)
      found = found || (startsWith(l, depth + " ") && l.find(" pv " + best) != std::string::npos);
    EXPECT_TRUE(found) << c.go << ": " << best;
  }
}

// A root move that beats the best one on the null window shows a lower bound until its
// re-search gives the exact score, at least as high, at the same depth.
TEST(Uci, NullWindowFailHighsAreLowerBounds) {
  Uci s;
  // A field's number ("depth", "cp"), read after its name.
  const auto number = [](const std::string& line, const std::string& name) {
    const size_t at = line.find(" " + name + " ");
    return at == std::string::npos ? -99999 : std::stoi(line.substr(at + name.size() + 2));
  };
  // Whether a root move fails high depends on the evaluation, so a few positions are searched
  // and at least one of them must show a bound.
  int bounds = 0;
  for (const char* fen : {"r1bq1rk1/pp2bppp/2n1pn2/3p4/2PP4/2N1PN2/PP3PPP/R2QKB1R w KQ - 0 8",
                          "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
                          "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1"}) {
    s.say({std::string("position fen ") + fen});
    sendLine(s.e, "go depth 9");
    Lines lines;
    ASSERT_FALSE(s.awaitBestMove(lines).empty()) << fen;
    for (size_t i = 0; i + 1 < lines.size(); ++i) {
      if (lines[i].find(" lowerbound ") == std::string::npos) continue;
      ++bounds;
      const std::string& exact = lines[i + 1];
      EXPECT_EQ(exact.find("bound"), std::string::npos) << exact;
      EXPECT_EQ(number(exact, "depth"), number(lines[i], "depth")) << exact;
      EXPECT_GE(number(exact, "cp"), number(lines[i], "cp")) << lines[i] << "\n" << exact;
    }
  }
  EXPECT_GT(bounds, 0);
}

// After the first second the root move being searched is reported, a legal move numbered among
// the legal root moves; a search shorter than that reports none.
TEST(Uci, CurrentMoveAfterTheFirstSecond) {
  Uci s;
  s.say({"position startpos"});
  sendLine(s.e, "go depth 4");
  Lines lines;
  ASSERT_FALSE(s.awaitBestMove(lines).empty());
  EXPECT_EQ(countPrefix(lines, "info currmove"), 0);
  sendLine(s.e, "go movetime 2500");
  lines.clear();
  ASSERT_FALSE(s.awaitBestMove(lines).empty());
  int reported = 0;
  for (const std::string& l : lines) {
    if (l.find(" currmove ") == std::string::npos) continue;
    ++reported;
    char move[8] = "";
    int number = 0;
    ASSERT_EQ(sscanf(l.c_str(), "info currmove %7s currmovenumber %d", move, &number), 2) << l;
    EXPECT_TRUE(number >= 1 && number <= 20) << l;
    EXPECT_EQ(s.say({std::string("position startpos moves ") + move}), Lines{}) << l;
  }
  EXPECT_GT(reported, 0);
}

// go depth: thinking lines with every field, then one bestmove of a legal move.
TEST(Uci, GoDepthAnswersOnceWithALegalMove) {
  Uci s;
  s.say({"position startpos moves e2e4 c7c5 g1f3"});
  sendLine(s.e, "go depth 6");
  Lines lines;
  const std::string best = s.awaitBestMove(lines);
  ASSERT_FALSE(best.empty());
  int deepest = 0;
  for (const std::string& l : lines) {
    ASSERT_TRUE(startsWith(l, "info depth ")) << l;
    for (const char* field :
         {" seldepth ", " score cp ", " nodes ", " nps ", " hashfull ", " tbhits ", " time ", " pv "})
      EXPECT_NE(l.find(field), std::string::npos) << field << " in " << l;
    deepest = std::max(deepest, std::stoi(l.substr(11)));
  }
  EXPECT_EQ(deepest, 6);
  // Legal: the game takes it.
  EXPECT_EQ(s.say({"position startpos moves e2e4 c7c5 g1f3 " + best}), Lines{});
  EXPECT_EQ(s.say({}), Lines{}) << "a second bestmove";
  // A node limit ends a search too, close to the limit however small.
  for (const long long limit : {1LL, 300LL, 20000LL}) {
    sendLine(s.e, "go nodes " + std::to_string(limit));
    Lines searched;
    EXPECT_FALSE(s.awaitBestMove(searched).empty()) << limit;
    for (const std::string& l : searched) {
      if (startsWith(l, "info currmove ")) continue;
      ASSERT_NE(l.find(" nodes "), std::string::npos) << l;
      EXPECT_LE(std::stoll(l.substr(l.find(" nodes ") + 7)), limit + NODE_LIMIT_POLL_NODES) << l;
    }
  }
  // No legal move: mated or stalemated, the answer is the null move.
  for (const char* over :
       {"position startpos moves f2f3 e7e5 g2g4 d8h4", "position fen k7/8/1Q6/8/8/8/8/K7 b - - 0 1"}) {
    s.say({over});
    sendLine(s.e, "go depth 3");
    EXPECT_EQ(s.awaitBestMove(), "0000") << over;
  }
}

// Mate scores in moves, from the side to move: mating and being mated.
TEST(Uci, MateScoresCountMoves) {
  struct Case {
    const char* position;
    const char* score;
    const char* best;
  };
  const Case cases[] = {
      {"position fen 6k1/5ppp/8/8/8/8/5PPP/3R2K1 w - - 0 1", "score mate 1 ", "d1d8"},
      {"position startpos moves f2f3 e7e5 g2g4", "score mate 1 ", "d8h4"},
      {"position fen k7/7p/1Q6/8/8/8/8/K1R5 b - - 0 1", "score mate -1 ", ""},
  };
  Uci s;
  for (const char* style : {"classic", "selective"})
    for (const Case& c : cases) {
      SCOPED_TRACE(style);
      s.say({std::string("setoption name Search value ") + style, c.position});
      sendLine(s.e, "go depth 4");
      Lines lines;
      const std::string best = s.awaitBestMove(lines);
      ASSERT_FALSE(lines.empty()) << c.position;
      EXPECT_NE(lines.back().find(c.score), std::string::npos) << lines.back();
      if (c.best[0]) {
        EXPECT_EQ(best, c.best) << c.position;
      }
    }
}

// go infinite answers only after stop, even once its search has ended (a mate found);
// isready is answered while it runs.
TEST(Uci, InfiniteAnswersOnlyAfterStop) {
  Uci s;
  for (const char* style : {"classic", "selective"})
    for (const char* position : {"position startpos", "position fen 6k1/5ppp/8/8/8/8/5PPP/3R2K1 w - - 0 1"}) {
      SCOPED_TRACE(style);
      s.say({std::string("setoption name Search value ") + style, position, "go infinite"});
      std::this_thread::sleep_for(std::chrono::milliseconds(300));
      const Lines during = s.say({});
      EXPECT_EQ(countPrefix(during, "bestmove"), 0) << position;
      EXPECT_EQ(countPrefix(during, "<no readyok>"), 0);
      sendLine(s.e, "stop");
      EXPECT_FALSE(s.awaitBestMove().empty()) << position;
      EXPECT_EQ(countPrefix(s.say({"stop"}), "bestmove"), 0) << "one answer per go";
    }
  // A go while another runs: the first answers, then the second.
  s.say({"position startpos", "go infinite"});
  sendLine(s.e, "go depth 3");
  EXPECT_FALSE(s.awaitBestMove().empty());
  EXPECT_FALSE(s.awaitBestMove().empty());
}

// go ponder thinks on the position after the predicted move until ponderhit, then answers
// within the clock it was given; a ponder search stopped answers too.
TEST(Uci, PonderhitTurnsThePonderSearchIntoATimedThink) {
  Uci s;
  s.say({"position startpos moves e2e4 e7e5", "go ponder wtime 1500 btime 1500"});
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  EXPECT_EQ(countPrefix(s.say({}), "bestmove"), 0);
  const auto hit = Clock::now();
  sendLine(s.e, "ponderhit");
  EXPECT_FALSE(s.awaitBestMove().empty());
  EXPECT_LT(msSince(hit), LOOSE_REPLY_MS);
  // A ponder miss: stop, then the real position.
  s.say({"position startpos moves e2e4 e7e5 g1f3 b8c6", "go ponder wtime 1500 btime 1500"});
  sendLine(s.e, "stop");
  EXPECT_FALSE(s.awaitBestMove().empty());
  s.say({"position startpos moves e2e4 e7e5 g1f3 g8f6"});
  const auto go = Clock::now();
  sendLine(s.e, "go wtime 1500 btime 1500 winc 10 binc 10");
  EXPECT_FALSE(s.awaitBestMove().empty());
  EXPECT_LT(msSince(go), LOOSE_REPLY_MS);
}

// Slack between the hard limit and the time of the last info line: a busy machine may hold the
// search thread between its clock polls.
constexpr long long REPORT_SLACK_MS = 1000;

// The clocks of go are the side to move's; a short one is never overspent. What the engine
// decides is checked, not how fast this machine is: with debug on, each go reports its budget,
// which leaves the pipe margin on the side's clock, and the search's own info times stay within
// its hard limit. A move time is spent, not ignored. Wall-clock bounds are loose; the exact
// budgets are the time control's own tests.
TEST(Uci, ClocksAndMoveTimeAreKept) {
  Uci s;
  s.say({"debug on"});
  struct Case {
    const char* go;
    long long clockMs, leastMs;
    int overheadMs;  // Move Overhead: kept back from every clock and move time
  };
  const Case cases[] = {{"go wtime 100000 btime 100 winc 0 binc 0", 100, 0, 10},
                        {"go wtime 300 btime 300 movestogo 1", 300, 0, 10},
                        {"go wtime 400 btime 400 winc 50 binc 50", 400, 0, 10},
                        {"go movetime 600", 600, 300, 10},
                        {"go movetime 600", 600, 200, 200},
                        {"go movetime 50", 50, 0, 0},
                        // An overhead beyond the clock: still a searched move, at once.
                        {"go wtime 300 btime 300", 300, 0, 5000}};
  for (const Case& c : cases) {
    s.say({"position startpos moves e2e4", "setoption name Move Overhead value " + std::to_string(c.overheadMs)});
    const auto t0 = Clock::now();
    sendLine(s.e, c.go);
    Lines lines;
    EXPECT_FALSE(s.awaitBestMove(lines).empty()) << c.go;
    const long long used = msSince(t0);
    ASSERT_FALSE(lines.empty()) << c.go;
    long long target = -1, max = -1;
    ASSERT_EQ(sscanf(lines[0].c_str(), "info string time: target %lld max %lld ms", &target, &max), 2) << lines[0];
    EXPECT_LE(target, max) << c.go;
    EXPECT_LE(max, std::max(c.clockMs - c.overheadMs, 1LL)) << c.go;
    if (startsWith(c.go, "go movetime")) {
      EXPECT_EQ(max, c.clockMs - c.overheadMs) << c.go;
    }
    for (size_t i = 1; i < lines.size(); ++i) {
      const size_t at = lines[i].find(" time ");
      ASSERT_NE(at, std::string::npos) << lines[i];
      EXPECT_LE(std::stoll(lines[i].substr(at + 6)), max + REPORT_SLACK_MS) << c.go << ": " << lines[i];
    }
    EXPECT_LT(used, LOOSE_REPLY_MS) << c.go;
    EXPECT_GE(used, c.leastMs) << c.go;
  }
  // Without debug the budget is not shown.
  s.say({"debug off", "position startpos"});
  sendLine(s.e, "go depth 1");
  Lines lines;
  EXPECT_FALSE(s.awaitBestMove(lines).empty());
  EXPECT_EQ(countPrefix(lines, "info string"), 0);
}

// A clock sent at 0 or below (a front end past its own margin) is a clock with nothing on it:
// the engine moves at once instead of thinking until stop. Its posted node counts show it
// stopped at its first clock polls; the reply's wall-clock bound is loose.
TEST(Uci, ClocksAtZeroOrBelowMoveAtOnce) {
  Uci s;
  for (const char* clock : {"0", "-1", "-2", "-50"}) {
    s.say({"position startpos moves e2e4"});
    const auto t0 = Clock::now();
    sendLine(s.e, std::string("go wtime 205 btime ") + clock + " winc 80 binc 80");
    Lines lines;
    EXPECT_FALSE(s.awaitBestMove(lines, 20000).empty()) << clock;
    EXPECT_LT(msSince(t0), LOOSE_REPLY_MS) << clock;
    for (const std::string& l : lines) {
      const size_t at = l.find(" nodes ");
      ASSERT_NE(at, std::string::npos) << l;
      EXPECT_LT(std::stoll(l.substr(at + 7)), 50000) << clock << ": " << l;
    }
  }
}

// OwnBook and BookFile: the named book answers a go on the clock, and is left alone when the
// book is off, for any go without the engine's clock, for go ponder and with UCI_AnalyseMode.
TEST(Uci, BookOptionsChooseTheBook) {
  Uci s;
  using namespace booktest;
  std::ofstream(s.e.workDir + "/mine.bo2", std::ios::binary)
      << bookFileBytes({entryFor(START_KEY, {BookMoveSlot{0, 0, mv("a2a3")}})});
  const auto bestAtStart = [&s](const std::string& go = "go wtime 60000 btime 60000") {
    s.say({"position startpos"});
    sendLine(s.e, go);
    if (go.find("infinite") != std::string::npos || go.find("ponder") != std::string::npos) sendLine(s.e, "stop");
    return s.awaitBestMove();
  };
  EXPECT_NE(bestAtStart(), "a2a3") << "no book by the default name";
  EXPECT_EQ(s.say({"setoption name BookFile value mine.bo2"}), Lines{});
  EXPECT_EQ(bestAtStart(), "a2a3");
  // Check values are read without regard to case.
  EXPECT_EQ(s.say({"setoption name OwnBook value FALSE"}), Lines{});
  EXPECT_NE(bestAtStart(), "a2a3");
  EXPECT_EQ(s.say({"setoption name OwnBook value True"}), Lines{});
  EXPECT_EQ(bestAtStart(), "a2a3");
  EXPECT_EQ(s.say({"setoption name OwnBook value false"}), Lines{});
  EXPECT_NE(bestAtStart(), "a2a3");
  s.say({"setoption name OwnBook value true", "setoption name BookFile value " + std::string(2000, 'x')});
  EXPECT_EQ(bestAtStart(), "a2a3") << "a name too long leaves the book as it was";
  // "<empty>", a text field cleared in the front end, is the default book, as an empty value is.
  EXPECT_EQ(s.say({"setoption name BookFile value <empty>"}), Lines{});
  EXPECT_EQ(countPrefix(s.say({"uci"}), std::string("option name BookFile type string default ") + BOOK_FILE_NAME), 1);
  EXPECT_NE(bestAtStart(), "a2a3");
  EXPECT_EQ(s.say({"setoption name BookFile value mine.bo2"}), Lines{});
  for (const char* go : {"go depth 3", "go nodes 3000", "go movetime 50", "go mate 2 wtime 2000 btime 2000",
                         "go infinite", "go wtime 60000 btime 60000 depth 3", "go ponder wtime 60000 btime 60000"})
    EXPECT_NE(bestAtStart(go), "a2a3") << go;
  EXPECT_EQ(s.say({"setoption name UCI_AnalyseMode value true"}), Lines{});
  EXPECT_NE(bestAtStart(), "a2a3") << "UCI_AnalyseMode";
  EXPECT_EQ(s.say({"setoption name UCI_AnalyseMode value false"}), Lines{});
  EXPECT_EQ(bestAtStart(), "a2a3");
}

// Book replies on a 1 s + 0.01 s clock come at once: the whole line is out well inside it.
TEST(Uci, BookRepliesOnAShortClockKeepTheClock) {
  Uci s;
  std::ofstream(s.e.workDir + "/" + BOOK_FILE_NAME, std::ios::binary) << bookLineBytes();
  std::string moves = "position startpos moves";
  long long spent = 0;
  for (size_t ply = 0; ply < bookLine().size(); ply += 2) {
    s.say({moves});
    const auto t0 = Clock::now();
    sendLine(s.e, "go wtime 1000 btime 1000 winc 10 binc 10");
    EXPECT_EQ(s.awaitBestMove(), bookLine()[ply]);
    spent += msSince(t0);
    moves += " " + bookLine()[ply] + " " + bookLine()[ply + 1];
  }
  EXPECT_LT(spent, BOOK_LINE_BOUND_MS) << "six book replies on a one-second clock";
}

// Over-long lines: a whole game of several hundred moves is read; a line beyond the bound is
// refused whole.
TEST(Uci, LongGamesAndOverlongLines) {
  Uci s;
  std::string game = "position startpos moves";
  for (int i = 0; i < 100; ++i) game += " g1f3 g8f6 f3g1 f6g8";
  EXPECT_EQ(s.say({game}), Lines{});
  sendLine(s.e, "go depth 2");
  EXPECT_FALSE(s.awaitBestMove().empty());
  EXPECT_EQ(s.say({"position startpos moves" + std::string(20000, ' ') + "e2e4"}),
            Lines{"info string line too long, ignored"});
}

// Threads: the option names the count in force, which the configuration file and the command
// line set as well, clamped to 1..64.
TEST(Uci, ThreadsOptionShowsTheCountInForce) {
  struct Case {
    const char* config;
    std::vector<std::string> args;
    int shown;
  };
  const Case cases[] = {
      {"", {}, 1},      {"THREADS = 4\n", {}, 4},     {"THREADS = 500\n", {}, 64}, {"THREADS = 0\n", {}, 1},
      {"", {"-c3"}, 3}, {"THREADS = 4\n", {"-c2"}, 2}};
  for (const Case& c : cases) {
    const std::string dir = makeTempDir();
    std::ofstream(dir + "/quillon.cfg") << c.config;
    EngineSession plain(dir, c.args);
    ASSERT_TRUE(plain.started);
    sendLine(plain.e, "uci");
    Lines handshake;
    std::string line;
    while (readLine(plain.e, line, plain.replyMs) && line != "uciok") handshake.push_back(line);
    EXPECT_EQ(
        countPrefix(handshake, "option name Threads type spin default " + std::to_string(c.shown) + " min 1 max 64"), 1)
        << c.config << (c.args.empty() ? "" : c.args[0]);
  }
  Uci s;
  EXPECT_EQ(s.say({"setoption name Threads value 8"}), Lines{});
  EXPECT_EQ(countPrefix(s.say({"uci"}), "option name Threads type spin default 8 min 1 max 64"), 1);
  EXPECT_EQ(s.say({"setoption name Threads value many"}), Lines{"info string unknown option or value: Threads"});
}

// Four threads through every kind of go: fixed depth, nodes counted over all threads, several
// lines, ponderhit, and bursts of go and stop (run under the thread sanitizer too).
TEST(Uci, FourThreadsAnswerEveryKindOfGo) {
  Uci s;
  s.say({"setoption name Threads value 4", "position startpos moves e2e4 c7c5 g1f3"});
  sendLine(s.e, "go depth 7");
  Lines lines;
  const std::string best = s.awaitBestMove(lines);
  ASSERT_FALSE(best.empty());
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(std::stoi(lines.back().substr(11)), 7) << lines.back();
  EXPECT_EQ(s.say({"position startpos moves e2e4 c7c5 g1f3 " + best}), Lines{}) << "a legal move";
  // The node limit counts the helpers' nodes: counting the main thread's alone would run to
  // about four times the limit.
  constexpr long long NODE_LIMIT = 200000;
  sendLine(s.e, "go nodes " + std::to_string(NODE_LIMIT));
  Lines searched;
  EXPECT_FALSE(s.awaitBestMove(searched).empty());
  for (const std::string& l : searched) {
    if (startsWith(l, "info currmove ")) continue;  // a slow build reports the root move after a second
    ASSERT_NE(l.find(" nodes "), std::string::npos) << l;
    EXPECT_LE(std::stoll(l.substr(l.find(" nodes ") + 7)), NODE_LIMIT * 3 / 2) << l;
  }
  // Several lines stay the main thread's: each rank once per depth.
  s.say({"setoption name MultiPV value 3"});
  sendLine(s.e, "go depth 5");
  Lines ranked;
  EXPECT_FALSE(s.awaitBestMove(ranked).empty());
  for (const char* rank : {" multipv 1 ", " multipv 2 ", " multipv 3 "}) {
    int atFive = 0;
    for (const std::string& l : ranked) atFive += startsWith(l, "info depth 5 ") && l.find(rank) != std::string::npos;
    EXPECT_GE(atFive, 1) << rank;
  }
  s.say({"setoption name MultiPV value 1", "position startpos moves e2e4 e7e5", "go ponder wtime 1500 btime 1500"});
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  const auto hit = Clock::now();
  sendLine(s.e, "ponderhit");
  EXPECT_FALSE(s.awaitBestMove().empty());
  EXPECT_LT(msSince(hit), LOOSE_REPLY_MS);
  // Bursts: every go answers once, however soon its stop comes.
  for (int i = 0; i < 12; ++i) {
    s.say({"position startpos", "go infinite"});
    if (i % 3) std::this_thread::sleep_for(std::chrono::milliseconds(5 * i));
    sendLine(s.e, "stop");
    EXPECT_FALSE(s.awaitBestMove().empty()) << i;
  }
  EXPECT_EQ(countPrefix(s.say({"stop"}), "bestmove"), 0);
  // quit during a search ends the engine at once.
  s.say({"position startpos", "go infinite"});
  EXPECT_EQ(finishEngine(s.e, int(LOOSE_REPLY_MS)), 0);
}

// A table that cannot be allocated (here the address space is limited to 1.5 GB) is refused
// and said; the engine keeps a table of its old size and plays on, under both protocols.
TEST(Uci, AHashThatCannotBeAllocatedKeepsTheOldSize) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  GTEST_SKIP() << "the sanitizers reserve more address space than the limit leaves";
#else
  const std::string limited = std::string("ulimit -v 1500000 && exec ") + QUILLON_EXE;
  EngineProcess e;
  ASSERT_TRUE(startEngine(e, "/bin/sh", "quillon", {"-c", limited}, makeTempDir()));
  std::string line;
  ASSERT_TRUE(readLine(e, line, 20000));
  sendLine(e, "uci");
  ASSERT_TRUE(readUntil(e, "option name Hash type spin default 34 min 1 max 16384", line, 20000)) << e.transcript;
  sendLine(e, "setoption name Hash value 4096");
  ASSERT_TRUE(readUntil(e, "info string Hash", line, 20000)) << e.transcript;
  EXPECT_EQ(line, "info string Hash: 4096 MB cannot be allocated, the table stays at 34 MB");
  sendLine(e, "setoption name Hash value 512");
  sendLine(e, "position startpos");
  sendLine(e, "go depth 5");
  EXPECT_TRUE(readUntil(e, "bestmove ", line, 20000)) << e.transcript;
  EXPECT_EQ(e.transcript.find("info string Hash: 512"), std::string::npos) << e.transcript;
  EXPECT_EQ(finishEngine(e), 0);
  removeWorkDir(e);
  // xboard: an error line for the memory command.
  EngineProcess x;
  ASSERT_TRUE(startEngine(x, "/bin/sh", "quillon", {"-c", limited}, makeTempDir()));
  sendLine(x, "xboard");
  sendLine(x, "memory 8000");
  sendLine(x, "ping 1");
  ASSERT_TRUE(readUntil(x, "pong 1", line, 20000)) << x.transcript;
  EXPECT_NE(x.transcript.find("Error (cannot allocate memory): memory 8000"), std::string::npos) << x.transcript;
  sendLine(x, "new");
  sendLine(x, "sd 4");
  sendLine(x, "go");
  EXPECT_TRUE(readUntil(x, "move ", line, 20000)) << x.transcript;
  EXPECT_EQ(finishEngine(x), 0);
  removeWorkDir(x);
#endif
}

// UCI games are logged as xboard games are: a header for each game, each move once (the
// engine's with its score and line), and the result when the game ends on the board.
TEST(Uci, GamesAreLoggedLikeXboardGames) {
  Uci s;
  s.say({"ucinewgame", "position startpos"});
  sendLine(s.e, "go depth 3");
  const std::string first = s.awaitBestMove();
  ASSERT_FALSE(first.empty());
  s.say({"position startpos moves " + first + " e7e5"});
  sendLine(s.e, "go depth 3");
  const std::string second = s.awaitBestMove();
  ASSERT_FALSE(second.empty());
  // A new game without ucinewgame: a position that does not continue the last one.
  s.say({"position startpos moves " + first + " e7e5 " + second + " b8c6",
         "position startpos moves f2f3 e7e5 g2g4 d8h4", "ucinewgame"});
  EXPECT_EQ(finishEngine(s.e), 0);
  const std::string log = engineFile(s.e, "quillon.log");
  size_t headers = 0;
  for (size_t at = log.find("[Event "); at != std::string::npos; at = log.find("[Event ", at + 1)) ++headers;
  EXPECT_EQ(headers, 2u) << log;
  EXPECT_NE(log.find("\n1... e5 ({})\n2.  "), std::string::npos) << log;
  EXPECT_NE(log.find("\n2... Nc6 ({})\n[Event "), std::string::npos) << log;
  EXPECT_NE(log.find("\n1.  f3 ({})\n1... e5 ({})\n2.  g4 ({})\n2... Qh4 ({})\n0-1 {Black mates}\n"), std::string::npos)
      << log;
  // The engine's moves carry their score and line.
  const size_t own = log.find("({", log.find("\n1.  "));
  ASSERT_NE(own, std::string::npos) << log;
  EXPECT_NE(log[own + 2], '}') << log;
}

// d shows a complete FEN of six fields, the counters counted on from the start position's.
TEST(Uci, DShowsACompleteFen) {
  Uci s;
  const struct {
    const char* position;
    const char* fen;
  } cases[] = {
      {"position startpos", "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1"},
      {"position startpos moves e2e4 e7e5 g1f3", "rnbqkbnr/pppp1ppp/8/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R b KQkq - 1 2"},
      {"position fen 4k3/8/8/8/8/8/8/4K2R b K - 12 40 moves e8d7 h1h2", "8/3k4/8/8/8/8/7R/4K3 b - - 14 41"},
      {"position fen 4k3/8/8/8/8/8/8/4K2R w K -", "4k3/8/8/8/8/8/8/4K2R w K - 0 1"},
      {"position fen 4k3/8/8/8/8/8/8/4K2R w K - 3 7 moves e1f1", "4k3/8/8/8/8/8/8/5K1R b - - 4 7"},
  };
  for (const auto& c : cases) {
    s.say({c.position});
    EXPECT_EQ(s.key(), std::string("info string position: ") + c.fen) << c.position;
  }
}

// UCI_AnalyseMode searches at full strength whatever the strength level: one line, where the
// level searches its several lines within its node budget.
TEST(Uci, AnalyseModeSearchesAtFullStrength) {
  Uci s;
  s.say({"setoption name UCI_LimitStrength value true", "setoption name UCI_Elo value 1000", "position startpos"});
  for (const bool analysing : {false, true}) {
    s.say({std::string("setoption name UCI_AnalyseMode value ") + (analysing ? "true" : "false")});
    sendLine(s.e, "go depth 3");
    Lines lines;
    ASSERT_FALSE(s.awaitBestMove(lines).empty());
    EXPECT_GT(countPrefix(lines, "info depth 3 "), 0) << analysing;
    bool several = false;
    for (const std::string& l : lines) several = several || l.find(" multipv ") != std::string::npos;
    EXPECT_EQ(several, !analysing) << analysing;
  }
}
