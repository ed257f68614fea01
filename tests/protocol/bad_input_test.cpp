// Input that must neither hang the engine nor run a command it does not hold (over-long
// lines, file names that are not regular files), and where the log goes.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "support/engine_session.h"

namespace {

// Far below a hang, far above any honest answer.
constexpr int REPLY_MS = 5000;

const Lines START_BOARD = {"TCFDRFCT", "PPPPPPPP", "........", "........",
                           "........", "........", "pppppppp", "tcfdrfct"};
const Lines AFTER_E2E4 = {"TCFDRFCT", "PPPPPPPP", "........", "........",
                          "....p...", "........", "pppp.ppp", "tcfdrfct"};

struct Session : EngineSession {
  explicit Session(const std::string& dir, const std::vector<std::string>& args = {})
      : EngineSession(dir, args, false, REPLY_MS) {
    EXPECT_TRUE(started);
  }
  bool banner() {
    std::string line;
    return readLine(e, line, REPLY_MS) && line.rfind("Quillon 1.0 ", 0) == 0;
  }
};

// A file that is not a regular file, made at `path`.
enum Special { DIRECTORY, FIFO, ZERO_DEVICE };

bool makeSpecial(Special kind, const std::string& path) {
  switch (kind) {
    case DIRECTORY: return mkdir(path.c_str(), 0700) == 0;
    case FIFO: return mkfifo(path.c_str(), 0600) == 0;
    case ZERO_DEVICE: return symlink("/dev/zero", path.c_str()) == 0;
  }
  return false;
}

}  // namespace

// Lines up to 8,191 characters are read whole; a longer one is refused whole with an error,
// never acted on by its start.
TEST(BadInput, LongLinesAreReadWholeOrRefusedWhole) {
  Session s(makeTempDir());
  ASSERT_TRUE(s.banner());
  const std::string refused = "Error (line too long): the line was not read";
  // A long name is one command; its tail is no command of its own.
  EXPECT_EQ(s.say({"name " + std::string(8000, 'x') + " quit"}), Lines{});
  EXPECT_EQ(s.say({std::string(4100, 'y') + "e2e4"}),
            Lines{"Error (unknown command): " + std::string(4100, 'Y') + "E2E4"});
  EXPECT_EQ(s.say({"option " + std::string(6000, 'o') + "=1"}),
            Lines{"Error (unknown option): option " + std::string(6000, 'o') + "=1"});
  // Beyond the bound: the move at its start is not made, so it is still legal afterwards.
  EXPECT_EQ(s.say({"force", "e2e4" + std::string(9000, ' '), std::string(20000, 'z')}), (Lines{refused, refused}));
  EXPECT_EQ(s.say({"force", "e2e4", "e7e5"}), Lines{});
  // In edit mode an over-long line is passed over: its "." does not leave it.
  EXPECT_EQ(s.say({"new", "force", "edit", std::string(9000, '.'), "XE2", ".", "print"}),
            (Lines{"TCFDRFCT", "PPPPPPPP", "........", "........", "........", "........", "pppp.ppp", "tcfdrfct"}));
  EXPECT_EQ(finishEngine(s.e), 0);
  // The first line too, before the protocol is known.
  Session first(makeTempDir());
  ASSERT_TRUE(first.banner());
  EXPECT_EQ(first.say({"uci" + std::string(9000, ' '), "xboard", "new"}), Lines{refused});
  EXPECT_EQ(finishEngine(first.e), 0);
}

TEST(BadInput, FilesThatAreNotRegularFailAtOnceWithEachLoadersOutcome) {
  struct Case {
    Special kind;
    const char* what;
  };
  const Case cases[] = {{DIRECTORY, "directory"}, {FIFO, "fifo"}, {ZERO_DEVICE, "/dev/zero"}};
  // An upper-case name, so that the loaders refuse it for what it is, not by its case.
  const std::string name = "SPECIAL";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    {
      // POSITION and PARTIE: their "cannot open" outcome, the game untouched.
      Session s(makeTempDir());
      ASSERT_TRUE(makeSpecial(c.kind, s.e.workDir + "/" + name));
      ASSERT_TRUE(s.banner());
      EXPECT_EQ(s.say({"force", "e2e4", "position " + name}), Lines{"Quel Fichier?!"});
      EXPECT_EQ(s.say({"partie " + name, "print"}), AFTER_E2E4);
      EXPECT_EQ(s.say({"e7e5"}), Lines{});
      EXPECT_EQ(finishEngine(s.e), 0);
    }
    for (const char* option : {"-p", "-f"}) {
      SCOPED_TRACE(option);
      const std::string dir = makeTempDir();
      ASSERT_TRUE(makeSpecial(c.kind, dir + "/" + name));
      Session s(dir, {option + name});
      std::string line;
      EXPECT_TRUE(readLine(s.e, line, REPLY_MS));
      EXPECT_EQ(line, "fichier??");
      EXPECT_EQ(closeAndWait(s.e, REPLY_MS), 1);
    }
    {
      // The log: the engine plays without one rather than wait on it.
      const std::string dir = makeTempDir();
      ASSERT_TRUE(makeSpecial(c.kind, dir + "/quillon.log"));
      Session s(dir);
      ASSERT_TRUE(s.banner());
      EXPECT_EQ(s.say({"force", "e2e4", "print"}), AFTER_E2E4);
      EXPECT_EQ(finishEngine(s.e), 0);
    }
    {
      // quillon.cfg: as if there were none.
      const std::string dir = makeTempDir();
      ASSERT_TRUE(makeSpecial(c.kind, dir + "/quillon.cfg"));
      Session s(dir);
      ASSERT_TRUE(s.banner());
      EXPECT_EQ(s.say({"print"}), START_BOARD);
      EXPECT_EQ(finishEngine(s.e), 0);
    }
  }
}

TEST(BadInput, TheLogIsWrittenInTheWorkingDirectoryByTheProgramsBaseName) {
  struct Case {
    std::string invokedAs;
    const char* log;
  };
  const Case cases[] = {{QUILLON_EXE, "quillon.log"}, {"/no/such/folder/myengine", "myengine.log"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.invokedAs);
    EngineProcess e;
    ASSERT_TRUE(startEngine(e, QUILLON_EXE, c.invokedAs, {}, makeTempDir()));
    sendLine(e, "new");
    EXPECT_EQ(finishEngine(e), 0);
    EXPECT_EQ(engineFile(e, c.log).rfind("[Event \"Computer chess game\"]\n", 0), 0u);
    removeWorkDir(e);
  }
}
