// A running engine process spoken to through pipes, for the protocol tests.
#pragma once
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>

struct EnginePipe {
  pid_t pid = -1;
  int toEngine = -1;
  int fromEngine = -1;
  std::string pending;
  std::string transcript;  // every line read, for failure messages
  std::string directory;   // the engine's working directory
};

// Contents of a file in the engine's directory ("" when missing).
inline std::string engineFile(const EnginePipe& e, const char* name) {
  std::string text;
  FILE* f = fopen((e.directory + "/" + name).c_str(), "r");
  if (!f) return text;
  char buf[4096];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, f)) > 0) text.append(buf, n);
  fclose(f);
  return text;
}

// Removes the engine's directory and the log in it.
inline void removeEngineDirectory(const EnginePipe& e) {
  if (e.directory.empty()) return;
  unlink((e.directory + "/quillon.log").c_str());
  rmdir(e.directory.c_str());
}

// Starts QUILLON_EXE in a fresh temporary directory (its log goes there).
inline bool startEngine(EnginePipe& e) {
  char dir[] = "/tmp/quillon-protocol-XXXXXX";
  if (!mkdtemp(dir)) return false;
  e.directory = dir;
  int in[2], out[2];
  if (pipe(in) != 0 || pipe(out) != 0) return false;
  e.pid = fork();
  if (e.pid < 0) return false;
  if (e.pid == 0) {
    dup2(in[0], 0);
    dup2(out[1], 1);
    close(in[0]);
    close(in[1]);
    close(out[0]);
    close(out[1]);
    if (chdir(dir) != 0) _exit(127);
    execl(QUILLON_EXE, "quillon", static_cast<char*>(nullptr));
    _exit(127);
  }
  close(in[0]);
  close(out[1]);
  e.toEngine = in[1];
  e.fromEngine = out[0];
  signal(SIGPIPE, SIG_IGN);
  return true;
}

inline void sendLine(EnginePipe& e, const std::string& line) {
  const std::string text = line + "\n";
  const ssize_t n = write(e.toEngine, text.data(), text.size());
  (void)n;
}

// Reads one line; false on timeout or end of output.
inline bool readLine(EnginePipe& e, std::string& line, int timeoutMs) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  for (;;) {
    const size_t nl = e.pending.find('\n');
    if (nl != std::string::npos) {
      line = e.pending.substr(0, nl);
      e.pending.erase(0, nl + 1);
      e.transcript += line + "\n";
      return true;
    }
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) return false;
    pollfd p{e.fromEngine, POLLIN, 0};
    if (poll(&p, 1, int(left.count())) <= 0) continue;
    char buf[4096];
    const ssize_t n = read(e.fromEngine, buf, sizeof buf);
    if (n <= 0) return false;
    e.pending.append(buf, size_t(n));
  }
}

// Reads lines until one starts with `prefix`; false on timeout.
inline bool readUntil(EnginePipe& e, const std::string& prefix, std::string& line, int timeoutMs) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  for (;;) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0 || !readLine(e, line, int(left.count()))) return false;
    if (line.compare(0, prefix.size(), prefix) == 0) return true;
  }
}

// Sends quit and waits for the exit; returns the exit status, or -1 after a kill.
inline int finishEngine(EnginePipe& e, int timeoutMs = 20000) {
  sendLine(e, "quit");
  close(e.toEngine);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  int status = 0;
  for (;;) {
    const pid_t r = waitpid(e.pid, &status, WNOHANG);
    if (r == e.pid) break;
    if (std::chrono::steady_clock::now() > deadline) {
      kill(e.pid, SIGKILL);
      waitpid(e.pid, &status, 0);
      close(e.fromEngine);
      return -1;
    }
    usleep(10000);
  }
  close(e.fromEngine);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}
