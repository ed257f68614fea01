// Command-line options, batch jobs and exit statuses through the real engine.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine_output.h"
#include "support/binary_text.h"
#include "support/engine_process.h"

TEST(FilesOptions, BatchJobsAndTheirExitStatuses) {
  struct Case {
    std::vector<std::string> options;
    int status;
    const char* out;  // whole standard output of a failing job, or null for a batch think
  };
  const Case cases[] = {
      // Successful loads think once for the -t budget (1 second keeps the run short).
      {{"-t1", "-pkings.pos"}, 0, nullptr},
      {{"-pblack.pos", "-t1"}, 0, nullptr},
      {{"-t1", "-fcastling.pgn"}, 0, nullptr},
      {{"-t1", "-fmate.pgn"}, 0, nullptr},  // a game that ends loads (positive result)
      {{"-pmissing.pos"}, 1, "fichier??\n"},
      {{"-ptenth.pos"}, 1, "fichier??\n"},
      {{"-pempty.pos"}, 1, "fichier??\n"},
      {{"-fmissing.pgn"}, 1, "fichier??\n"},
      {{"-fillegal.pgn"}, 1, "fichier??\n"},
      {{"-fquoted.pgn"}, 1, "fichier??\n"},
      {{"-p"}, 1, "fichier??\n"},                            // no name at all
      {{"-pmissing.pos", "-pkings.pos"}, 1, "fichier??\n"},  // left to right: the first fails
      {{"-t0", "-pmissing.pos"}, 1, "temps??\nfichier??\n"},
  };
  TempDir dir;
  dir.copyFixture("files/kings_pawn.pos", "kings.pos");
  dir.copyFixture("files/black_to_move.pos", "black.pos");
  dir.copyFixture("files/tenth_pawn.pos", "tenth.pos");
  dir.copyFixture("files/castling.pgn", "castling.pgn");
  dir.copyFixture("files/mate.pgn", "mate.pgn");
  dir.copyFixture("files/illegal.pgn", "illegal.pgn");
  dir.copyFixture("files/quoted_fen.pgn", "quoted.pgn");
  dir.write("empty.pos", "");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.options[0]);
    // The protocol loop is never entered: a command on the input would be answered.
    const RunResult r = runEngine(dir.path, c.options, "print\n");
    EXPECT_EQ(r.status, c.status) << r.err;
    if (c.out) {
      EXPECT_EQ(r.out, c.out);
    }
    EXPECT_FALSE(startsWithBanner(r.out)) << r.out;
    EXPECT_EQ(r.out.find("move "), std::string::npos) << r.out;  // a batch think prints no move
    EXPECT_EQ(r.out.find("TCFDRFCT"), std::string::npos) << r.out;
  }
}

TEST(FilesOptions, ProtocolModeOptions) {
  struct Case {
    std::vector<std::string> options;
    const char* before;  // what precedes the banner
  };
  const Case cases[] = {
      {{"-h20", "-t10"}, ""},
      {{"-t0"}, "temps??\n"},
      {{"-t-5", "-tx"}, "temps??\ntemps??\n"},
      {{"-t99999999999999999999", "-h99999999999", "-v1e300", "-l-99999999999"}, ""},
      {{"-0", "-g", "-z", "plain", "-", "-dtb/", "-v0.5", "-l40"}, ""},
      {{"-d" + std::string(5000, 'd'), "-h"}, ""},  // a directory too long for its buffer is refused
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.options[0].substr(0, 20));
    TempDir dir;
    const RunResult r = runEngine(dir.path, c.options, "protover 2\nquit\n");
    EXPECT_EQ(r.status, 0) << r.err;
    const std::string before(c.before);
    EXPECT_EQ(r.out.substr(0, before.size()), before);
    const std::string rest = r.out.substr(before.size());
    EXPECT_TRUE(startsWithBanner(rest)) << r.out;
    EXPECT_NE(
        rest.find(
            "feature myname=\"Quillon 1.0 a\"  name=1 ping=1 analyze=1 setboard=1 variants=\"normal,fischerandom\" "
            "sigint=0 memory=1 smp=1 egt=\"gaviota\" exclude=1 nps=1\n"),
        std::string::npos);
  }
}

TEST(FilesOptions, LongNamesAndHostileConfigurationDoNoHarm) {
  TempDir dir;
  // A file name far longer than any buffer, given to both loaders.
  const std::string longName(8000, 'n');
  RunResult r = runEngine(dir.path, {"-p" + longName}, "");
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "fichier??\n");
  r = runEngine(dir.path, {"-f" + longName}, "");
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "fichier??\n");

  // A configuration file with a 1 MB line, binary bytes and every key: start-up goes on.
  std::string cfg = "TABLEBASE=" + std::string(1 << 20, 't') + "\n";
  cfg += binaryText("\0\xff\x01HASHTABLE=\x80\n");
  cfg += "  hashtable = 22\nNULLEVAL=0.25\nTB_CACHE_SIZE=16\n;comment\n";
  dir.write("quillon.cfg", cfg);
  r = runEngine(dir.path, {}, "print\nquit\n");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(afterBanner(r.out), START_BOARD);
}

TEST(FilesOptions, BookBuildingFromAMissingSourceFailsWithAMessage) {
  TempDir dir;
  const RunResult r = runEngine(dir.path, {"-xgames.txt", "-g"}, "print\n");
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "");
  EXPECT_NE(r.err.find("book building"), std::string::npos) << r.err;
}
