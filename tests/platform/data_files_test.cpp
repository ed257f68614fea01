// Where the engine finds its files: the working directory, the user's folder, the installed one.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/data_files.h"
#include "support/engine_process.h"
#include "support/scoped_env.h"

namespace {

// Copies the result out of the local buffer into a string, so that EXPECT_EQ compares text and not
// pointers.
std::string found(const char* name) {
  char out[DATA_PATH_SIZE];
  findEngineFile(name, out, sizeof out);
  return out;
}

}  // namespace

TEST(DataFiles, WorkingDirectoryThenTheUsersFolder) {
  TempDir work, home;
  const std::string user = home.path + "/config/quillon";
  std::filesystem::create_directories(user);
  std::filesystem::create_directories(home.path + "/.config/quillon");
  ScopedEnv config("XDG_CONFIG_HOME", (home.path + "/config").c_str());
  ScopedEnv homeVar("HOME", home.path.c_str());
  char cwd[4096];
  ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
  ASSERT_EQ(chdir(work.path.c_str()), 0);
  // At first this name exists only in the user's folder; the empty copy written to the working
  // directory later must still win, so existence decides, not content.
  home.write("config/quillon/quillon.cfg", "HASHTABLE=20\n");
  // Placed only under ~/.config: it must stay unfound while XDG_CONFIG_HOME is set and be found
  // once that is unset.
  home.write(".config/quillon/only-home.bin", "");
  EXPECT_EQ(found("quillon.cfg"), user + "/quillon.cfg");
  work.write("quillon.cfg", "");
  EXPECT_EQ(found("quillon.cfg"), "quillon.cfg");  // the working directory first
  // A name found nowhere comes back unchanged, whether relative or absolute.
  EXPECT_EQ(found("absent.bo2"), "absent.bo2");
  EXPECT_EQ(found("/no/such/book.bin"), "/no/such/book.bin");
  EXPECT_EQ(found("only-home.bin"), "only-home.bin") << "XDG_CONFIG_HOME replaces ~/.config";
  {
    ScopedEnv unset("XDG_CONFIG_HOME", nullptr);
    EXPECT_EQ(found("only-home.bin"), home.path + "/.config/quillon/only-home.bin");
  }
  const std::string installed = installedDataDirectory();
  EXPECT_TRUE(installed.empty() || installed.ends_with("/share/quillon")) << installed;
  // The working directory belongs to the whole process, so it is put back for the tests that
  // follow.
  EXPECT_EQ(chdir(cwd), 0);
}

TEST(DataFiles, TheStateFolderIsMadeWhenMissing) {
  TempDir home;
  // Neither a nor a/b exists yet, so the call has to create the parents as well as the last
  // folder.
  ScopedEnv state("XDG_STATE_HOME", (home.path + "/a/b").c_str());
  char out[DATA_PATH_SIZE];
  ASSERT_TRUE(userStateDirectory(out, sizeof out));
  EXPECT_EQ(std::string(out), home.path + "/a/b/quillon");
  struct stat info;
  EXPECT_TRUE(stat(out, &info) == 0 && S_ISDIR(info.st_mode));
  ScopedEnv unset("XDG_STATE_HOME", nullptr);
  ScopedEnv homeVar("HOME", home.path.c_str());
  ASSERT_TRUE(userStateDirectory(out, sizeof out));
  EXPECT_EQ(std::string(out), home.path + "/.local/state/quillon");
  // With both variables unset there is no base to build a path from, and the call reports failure.
  ScopedEnv noHome("HOME", nullptr);
  EXPECT_FALSE(userStateDirectory(out, sizeof out));
}
