/*
 * Builds the user's folders from environment variables and looks a file name up in several places.
 * Both user folders come from userFolder, so the same rules refuse a path for either. Only the
 * state folder is created; a lookup just tests whether the file exists.
 */
#include "platform/data_files.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#ifndef QUILLON_DATA_DIR
#define QUILLON_DATA_DIR ""  // built for the working tree, not installed
#endif

namespace {

constexpr mode_t FOLDER_MODE = 0755;

// $VARIABLE/quillon, else $HOME/fallback/quillon; variables that are unset, empty or relative
// are passed over, as the folder conventions ask.
bool userFolder(const char* variable, const char* fallback, char* out, size_t size) {
  const char* base = getenv(variable);
  int n = 0;
  if (base && base[0] == '/') {
    n = snprintf(out, size, "%s/quillon", base);
  } else {
    const char* home = getenv("HOME");
    if (!home || home[0] != '/') return false;
    n = snprintf(out, size, "%s/%s/quillon", home, fallback);
  }
  // snprintf returns the length the whole path needs, so n equal to size already means a cut path.
  return n > 0 && size_t(n) < size;
}

bool exists(const char* path) {
  struct stat info;
  return stat(path, &info) == 0;
}

// mkdir -p: every folder of the path, each made when missing.
bool makeFolders(char* path) {
  // Starting at the second character keeps a leading slash from giving an empty path; for "/a/b"
  // the loop makes /a, then /a/b.
  for (char* p = path + 1;; ++p) {
    if (*p != '/' && *p != '\0') continue;
    const char kept = *p;
    *p = '\0';
    const bool made = mkdir(path, FOLDER_MODE) == 0 || errno == EEXIST;
    *p = kept;
    if (!made) return false;
    if (kept == '\0') break;
  }
  // A plain file of that name gives EEXIST too, so the finished path must still prove to be a
  // folder.
  struct stat info;
  return stat(path, &info) == 0 && S_ISDIR(info.st_mode);
}

}  // namespace

const char* installedDataDirectory() { return QUILLON_DATA_DIR; }

bool userConfigDirectory(char* out, size_t size) { return userFolder("XDG_CONFIG_HOME", ".config", out, size); }

void findEngineFile(const char* name, char* out, size_t size) {
  // Set first, so that a search without a find leaves the bare name as the answer.
  snprintf(out, size, "%s", name);
  if (name[0] == '\0' || name[0] == '/' || exists(name)) return;
  char folder[DATA_PATH_SIZE], path[DATA_PATH_SIZE];
  const char* folders[2] = {userConfigDirectory(folder, sizeof folder) ? folder : nullptr, installedDataDirectory()};
  for (const char* f : folders) {
    if (!f || f[0] == '\0') continue;
    const int n = snprintf(path, sizeof path, "%s/%s", f, name);
    if (n > 0 && size_t(n) < sizeof path && size_t(n) < size && exists(path)) {
      snprintf(out, size, "%s", path);
      return;
    }
  }
}

bool workingDirectoryWritable() { return access(".", W_OK) == 0; }

bool userStateDirectory(char* out, size_t size) {
  return userFolder("XDG_STATE_HOME", ".local/state", out, size) && makeFolders(out);
}
