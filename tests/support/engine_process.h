// Runs the built executables behind pipes, in temporary working directories: either as a
// session read line by line (EngineProcess) or run to completion with a fixed input (runToCompletion).
#pragma once
#include <sys/types.h>

#include <string>
#include <vector>

struct EngineProcess {
  pid_t pid = -1;
  int toEngine = -1;
  int fromEngine = -1;
  std::string pending;     // output read but not yet returned as lines
  std::string workDir;     // temporary directory the engine runs in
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
// Removes a directory made by makeTempDir and everything in it; other paths are left alone.
void removeTempDir(const std::string& dir);

// What a process run to completion wrote and how it ended.
struct RunResult {
  int status = -1;  // exit status, 128 + signal when killed, -1 when it did not start
  std::string out;
  std::string err;
};
// Starts `exe` with argv[0] = `name` in `workDir`, writes `input` to its standard input and closes
// it, and collects standard output and error until the process ends. A process still running after
// timeoutMs is killed.
RunResult runToCompletion(const std::string& exe, const std::string& name, const std::vector<std::string>& args,
                          const std::string& workDir, const std::string& input, int timeoutMs = 60000);
// The engine as "quillon" (so its log lands in `workDir`) run to completion.
inline RunResult runEngine(const std::string& workDir, const std::vector<std::string>& args, const std::string& input) {
  return runToCompletion(QUILLON_EXE, "quillon", args, workDir, input);
}

// A fresh temporary directory, removed with the object.
struct TempDir {
  std::string path = makeTempDir();
  TempDir() = default;
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  ~TempDir() { removeTempDir(path); }
  std::string file(const std::string& name) const { return path + "/" + name; }
  void write(const std::string& name, const std::string& bytes) const;
  // Copies a file from the test data (`fixture` relative to tests/data) in under `name`.
  void copyFixture(const std::string& fixture, const std::string& name) const;
};

// Reads a whole file, empty if missing.
std::string readFile(const std::string& path);
// A file in the engine's working directory.
inline std::string engineFile(const EngineProcess& e, const char* name) { return readFile(e.workDir + "/" + name); }
