// POSITION, PARTIE, EDIT and PRINT through the real engine. Every session starts with
// "force" so that the engine never replies with a move of its own.
#include <gtest/gtest.h>

#include <string>

#include "engine_output.h"
#include "support/binary_text.h"
#include "support/engine_process.h"

namespace {

// Runs a session and returns what follows the banner; the engine must end with status 0.
std::string session(const TempDir& dir, const std::string& input) {
  const RunResult r = runEngine(dir.path, {}, input);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(startsWithBanner(r.out)) << r.out;
  return afterBanner(r.out);
}

}  // namespace

TEST(FilesProtocol, PrintShowsTheStartPositionWithFrenchLetters) {
  TempDir dir;
  EXPECT_EQ(session(dir, "print\nquit\n"), START_BOARD);
}

TEST(FilesProtocol, EditExampleSetsUpKingsAndPawnWithSideUnchanged) {
  TempDir dir;
  const std::string out = session(dir, "force\nedit\n#\nKE1\nC\nKE8\nPE7\n.\nprint\ne8d8\ne1d1\nprint\nquit\n");
  const std::string edited = "....R...\n....P...\n........\n........\n........\n........\n........\n....r...\n";
  const std::string moved = "....R...\n....P...\n........\n........\n........\n........\n........\n...r....\n";
  // White is still to move: the Black king move is refused, the White one is made.
  EXPECT_EQ(out, edited + "Illegal move: E8D8\n" + moved);
}

TEST(FilesProtocol, EditRemovalsAndRefusals) {
  TempDir dir;
  // "X" on an empty square, a bad square, an unknown letter and a second king change nothing;
  // "XE2" removes the pawn; a White queen placed on d5 takes a free slot.
  const std::string out = session(dir, "force\nedit\nXE4\nKZ9\nQI1\nZE4\nKA4\nXE2\nQD5\n.\nprint\ne1e2\nprint\nquit\n");
  const std::string board = "TCFDRFCT\nPPPPPPPP\n........\n...d....\n........\n........\npppp.ppp\ntcfdrfct\n";
  EXPECT_EQ(out.substr(0, board.size()), board);
  EXPECT_EQ(out.find("Illegal move"), std::string::npos) << out;
}

TEST(FilesProtocol, EditWithoutBothKingsIsAnIllegalSetupUntilNew) {
  struct Case {
    const char* edit;
  };
  const Case cases[] = {
      {"edit\n#\nKE1\n.\n"},            // no Black king
      {"edit\nXE8\n.\n"},               // the Black king removed
      {"edit\n#\nKE1\nKE8\nXE1\n.\n"},  // a king placed and removed again
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.edit);
    TempDir dir;
    const std::string out =
        session(dir, std::string("force\n") + c.edit + "e1e2\ne2e4\ngo\nundo\nnew\nforce\ne2e4\nquit\n");
    // Every move is refused, GO and UNDO find nothing to do; after NEW play goes on.
    EXPECT_NE(out.find("Illegal move: E2E4\n"), std::string::npos) << out;
    EXPECT_NE(out.find("Error (command not legal now): undo\n"), std::string::npos) << out;
    EXPECT_EQ(out.find("Illegal move: E2E4\n", out.find("undo")), std::string::npos) << out;
    EXPECT_EQ(out.find("move "), std::string::npos) << out;
  }
}

TEST(FilesProtocol, EditEndedByEndOfInputFinishesTheSetup) {
  TempDir dir;
  const RunResult r = runEngine(dir.path, {}, "force\nedit\n#\nKE1\nC\nKE8");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(afterBanner(r.out), "");
}

TEST(FilesProtocol, PositionLoadsFilesAndReportsFailures) {
  TempDir dir;
  // Names are used as sent, lower case included.
  dir.copyFixture("files/kings_pawn.pos", "kings.pos");
  dir.copyFixture("files/black_to_move.pos", "black.pos");
  dir.copyFixture("files/tenth_pawn.pos", "tenth.pos");
  const std::string out = session(dir,
                                  "force\nposition kings.pos\nprint\ne2e4\n"
                                  "position black.pos\nd7d5\ne1g1\nprint\n"
                                  "e2e4\nposition missing.pos\ne7e5\n"
                                  "position tenth.pos\ne2e4\nquit\n");
  const std::string kings = "....R...\n........\n........\n........\n........\n........\n....p...\n....r...\n";
  const std::string castled = "....R...\n........\n........\n...P....\n........\n........\n........\nt....tr.\n";
  EXPECT_EQ(out,
            kings + castled + "Illegal move: E2E4\nQuel Fichier?!\nIllegal move: E7E5\nErreur\nIllegal move: E2E4\n");
}

TEST(FilesProtocol, PositionMissingFileKeepsTheGame) {
  TempDir dir;
  const std::string longName(180, 'A');  // a long name that still fits one input line
  const std::string out =
      session(dir, "force\ne2e4\nposition missing.pos\nposition " + longName + "\ne7e5\nprint\nquit\n");
  EXPECT_EQ(out,
            "Quel Fichier?!\nQuel Fichier?!\n"
            "TCFDRFCT\nPPPP.PPP\n........\n....P...\n....p...\n........\npppp.ppp\ntcfdrfct\n");
}

TEST(FilesProtocol, PartieLoadsGamesAndFailuresBehaveAsDocumented) {
  TempDir dir;
  dir.copyFixture("files/castling.pgn", "castling.pgn");
  dir.copyFixture("files/fen_moves.pgn", "fen.pgn");
  dir.copyFixture("files/quoted_fen.pgn", "quoted.pgn");
  dir.copyFixture("files/illegal.pgn", "illegal.pgn");
  const std::string out = session(dir,
                                  "force\npartie castling.pgn\nprint\n"
                                  "partie fen.pgn\nprint\n"
                                  "partie missing.pgn\nprint\n"
                                  "partie illegal.pgn\nprint\n"
                                  "partie quoted.pgn\ne2e4\nquit\n");
  const std::string castled = "T.FD.TR.\nPPPP.PPP\n..C..C..\n..F.P...\n..f.p...\n...p.c..\nppp..ppp\ntcfd.tr.\n";
  const std::string fen = "........\n...R....\n........\n........\n....p...\n........\n........\n....r...\n";
  // The missing file leaves the game; the illegal first move leaves the start position;
  // the quoted FEN fails and no move is accepted afterwards.
  EXPECT_EQ(out, castled + fen + fen + START_BOARD + "Illegal move: E2E4\n");
}

TEST(FilesProtocol, PartieKeepsHistoryForUndo) {
  TempDir dir;
  dir.copyFixture("files/three_moves.pgn", "three.pgn");
  const std::string out = session(dir, "force\npartie three.pgn\nremove\nundo\nprint\nundo\nquit\n");
  EXPECT_EQ(out, START_BOARD + std::string("Error (command not legal now): undo\n"));
}

TEST(FilesProtocol, HostileFilesByProtocol) {
  TempDir dir;
  dir.write("empty.pos", "");
  dir.write("empty.pgn", "");
  dir.write("binary.pos", binaryText("\xff\xfe\0\x01\nre1\n\0\0\x80\nn\x00\x7f\nre8\x03\n"));
  dir.write("long.pgn", "1. e2e4 " + std::string(10 * 1024 * 1024, '9') + " e7e5\n2. g1f3\n");
  const std::string out = session(dir,
                                  "force\ne2e4\nposition empty.pos\ne7e5\nnew\nforce\n"
                                  "position binary.pos\nprint\n"
                                  "partie long.pgn\nprint\npartie empty.pgn\nprint\nquit\n");
  const std::string kings = "....R...\n........\n........\n........\n........\n........\n........\n....r...\n";
  // The 10 MB line is read in pieces: its last piece is a number, then e7e5; g1f3 follows.
  const std::string threeMoves = "TCFDRFCT\nPPPP.PPP\n........\n....P...\n....p...\n.....c..\npppp.ppp\ntcfdrf.t\n";
  EXPECT_EQ(out, "Erreur\nIllegal move: E7E5\n" + kings + threeMoves + START_BOARD);
}

// quillon bench: the bench positions with the built-in settings, whatever the folder holds, and
// a last line "<N> nodes <M> nps" whose count is the totals' and the same on every run.
TEST(FilesProtocol, BenchArgumentEndsWithNodesAndNps) {
  TempDir dir;
  dir.write("quillon.cfg", "THREADS = 2\nSEARCH = classic\n");  // not read by the bench
  std::string counts[2];
  for (std::string& count : counts) {
    const RunResult r = runEngine(dir.path, {"bench", "5"}, "");
    ASSERT_EQ(r.status, 0) << r.err;
    const size_t lastStart = r.out.rfind('\n', r.out.size() - 2) + 1;
    const std::string last = r.out.substr(lastStart);
    unsigned long long nodes = 0, nps = 0;
    char tail[8] = "";
    ASSERT_EQ(sscanf(last.c_str(), "%llu nodes %llu nps%7s", &nodes, &nps, tail), 2) << last;
    EXPECT_NE(r.out.find("search selective\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("total nodes " + std::to_string(nodes) + "\n"), std::string::npos) << r.out;
    count = std::to_string(nodes);
  }
  EXPECT_EQ(counts[0], counts[1]);
  EXPECT_EQ(runEngine(dir.path, {"bench", "x"}, "").status, 2);
}
