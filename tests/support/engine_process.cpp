#include "support/engine_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace {
constexpr char TEMP_PREFIX[] = "/tmp/quillon-test-";
}

std::string makeTempDir() {
  char tmpl[] = "/tmp/quillon-test-XXXXXX";
  const char* dir = mkdtemp(tmpl);
  return dir ? dir : "/tmp";
}

bool startEngine(EngineProcess& e, const std::string& exe, const std::string& name,
                 const std::vector<std::string>& args, const std::string& workDir) {
  signal(SIGPIPE, SIG_IGN);
  int in[2], out[2];
  if (pipe(in) != 0 || pipe(out) != 0) return false;
  const pid_t pid = fork();
  if (pid < 0) return false;
  if (pid == 0) {
    dup2(in[0], 0);
    dup2(out[1], 1);
    close(in[0]);
    close(in[1]);
    close(out[0]);
    close(out[1]);
    if (chdir(workDir.c_str()) != 0) _exit(127);
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(name.c_str()));
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(exe.c_str(), argv.data());
    _exit(127);
  }
  close(in[0]);
  close(out[1]);
  e.pid = pid;
  e.toEngine = in[1];
  e.fromEngine = out[0];
  e.workDir = workDir;
  e.pending.clear();
  return true;
}

bool startEngine(EngineProcess& e) { return startEngine(e, QUILLON_EXE, "quillon", {}, makeTempDir()); }

void sendRaw(EngineProcess& e, const std::string& bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = write(e.toEngine, bytes.data() + done, bytes.size() - done);
    if (n <= 0) {
      if (n < 0 && errno == EINTR) continue;
      return;
    }
    done += size_t(n);
  }
}

void sendLine(EngineProcess& e, const std::string& line) { sendRaw(e, line + "\n"); }

bool readLine(EngineProcess& e, std::string& line, int timeoutMs) {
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
    const int r = poll(&p, 1, int(left.count()));
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) return false;
    char buf[4096];
    const ssize_t n = read(e.fromEngine, buf, sizeof buf);
    if (n <= 0) {
      if (!e.pending.empty()) {
        line = e.pending;
        e.pending.clear();
        return true;
      }
      return false;
    }
    e.pending.append(buf, size_t(n));
  }
}

bool readUntil(EngineProcess& e, const std::string& prefix, std::string& line, int timeoutMs) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  for (;;) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0 || !readLine(e, line, int(left.count()))) return false;
    if (line.compare(0, prefix.size(), prefix) == 0) return true;
  }
}

std::vector<std::string> syncLines(EngineProcess& e, int timeoutMs) {
  static int counter = 1000;
  const std::string tag = std::to_string(++counter);
  sendLine(e, "ping " + tag);
  std::vector<std::string> lines;
  std::string line;
  while (readLine(e, line, timeoutMs)) {
    if (line == "pong " + tag) return lines;
    lines.push_back(line);
  }
  lines.push_back("<no pong>");
  return lines;
}

int closeAndWait(EngineProcess& e, int timeoutMs) {
  if (e.pid < 0) return -1;
  if (e.toEngine >= 0) close(e.toEngine);
  e.toEngine = -1;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  int status = 0;
  for (;;) {
    const pid_t r = waitpid(e.pid, &status, WNOHANG);
    if (r == e.pid || r < 0) break;
    if (std::chrono::steady_clock::now() > deadline) {
      kill(e.pid, SIGKILL);
      waitpid(e.pid, &status, 0);
      close(e.fromEngine);
      e.fromEngine = -1;
      e.pid = -1;
      return -1;
    }
    // Drain output so the engine never blocks on a full pipe.
    std::string ignored;
    readLine(e, ignored, 10);
  }
  close(e.fromEngine);
  e.fromEngine = -1;
  e.pid = -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

int finishEngine(EngineProcess& e, int timeoutMs) {
  sendLine(e, "quit");
  return closeAndWait(e, timeoutMs);
}

void removeWorkDir(const EngineProcess& e) {
  // Only directories this helper made.
  if (e.workDir.rfind(TEMP_PREFIX, 0) != 0) return;
  std::error_code ec;
  std::filesystem::remove_all(e.workDir, ec);
}

std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}
