// Runs the real engine executable behind pipes, in a temporary working directory.
#pragma once
#include <sys/types.h>

#include <string>
#include <vector>

struct EngineProcess {
  pid_t pid = -1;
  int toEngine = -1;
  int fromEngine = -1;
  std::string pending;   // output read but not yet returned as lines
  std::string workDir;   // temporary directory the engine runs in
  std::string transcript;  // every line read, for failure messages
};

// Makes a fresh temporary directory.
std::string makeTempDir();
// Starts `exe` with argv[0] = `name` and the given arguments in `workDir`.
bool startEngine(EngineProcess& e, const std::string& exe, const std::string& name,
                 const std::vector<std::string>& args, const std::string& workDir);
// Starts the engine as "quillon" in a fresh temporary directory (its log goes there).
bool startEngine(EngineProcess& e);
void sendLine(EngineProcess& e, const std::string& line);
void sendRaw(EngineProcess& e, const std::string& bytes);
// Reads one line (without its newline); false on end of output or after timeoutMs.
bool readLine(EngineProcess& e, std::string& line, int timeoutMs);
// Reads lines until one starts with `prefix`; false on timeout or end of output.
bool readUntil(EngineProcess& e, const std::string& prefix, std::string& line, int timeoutMs);
// Sends "ping N" and collects every line before "pong N".
std::vector<std::string> syncLines(EngineProcess& e, int timeoutMs = 20000);
// Closes the engine's input and returns its exit status (-1 on timeout).
int closeAndWait(EngineProcess& e, int timeoutMs = 20000);
// Sends quit, closes the input and returns the exit status (-1 on timeout).
int finishEngine(EngineProcess& e, int timeoutMs = 20000);
// Removes the engine's temporary directory and what the engine wrote there.
void removeWorkDir(const EngineProcess& e);
// Reads a whole file, empty if missing.
std::string readFile(const std::string& path);
// A file in the engine's working directory.
inline std::string engineFile(const EngineProcess& e, const char* name) { return readFile(e.workDir + "/" + name); }
