// Where the engine looks for its files (configuration, book) and where it may write (the log).
#pragma once
#include <cstddef>

constexpr int DATA_PATH_SIZE = 4096;

// The installed data folder, PREFIX/share/quillon for the prefix the engine was built for;
// "" in a build that is not installed.
const char* installedDataDirectory();
// The user's folder: $XDG_CONFIG_HOME/quillon, else $HOME/.config/quillon; false when neither
// variable names a folder or the path does not fit.
bool userConfigDirectory(char* out, size_t size);
// The first existing file of that name in the working directory, the user's folder and the
// installed folder; the name itself when it is absolute or is found nowhere.
void findEngineFile(const char* name, char* out, size_t size);
// True when the working directory may be written to.
bool workingDirectoryWritable();
// The user's folder for state such as the log, $XDG_STATE_HOME/quillon, else
// $HOME/.local/state/quillon, created when missing; false when it cannot be made.
bool userStateDirectory(char* out, size_t size);
