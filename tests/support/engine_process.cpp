/*
 * Each child gets a pair of pipes from pipe2 and is forked by spawn. An EngineProcess then carries
 * the parent's ends, the child's id and the buffered output from startEngine through the send and
 * read functions to closeAndWait, which reaps the child and resets the ends. runToCompletion keeps
 * its pipes local and serves all three streams from one poll loop. Waits measure against a fixed
 * steady-clock deadline, so output that trickles in does not extend them.
 */
#include "support/engine_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace {
constexpr char TEMP_PREFIX[] = "/tmp/quillon-test-";

// Forks `exe` (argv[0] = `name`) in `workDir` with its standard input and output on the pipes
// `in` and `out`, and its standard error on `err` when given. Closes the child's pipe ends in the
// parent; returns the child's id, or -1. The pipes are opened close-on-exec, so an engine never
// inherits another engine's ends and each sees the end of its input when its own pipe closes.
pid_t spawn(const std::string& exe, const std::string& name, const std::vector<std::string>& args,
            const std::string& workDir, const int in[2], const int out[2], const int* err) {
  // A write to a child that has already exited then fails with an error instead of killing the
  // test process.
  signal(SIGPIPE, SIG_IGN);
  // Built before the fork: the child only calls what is safe after it. The engine gets user
  // folders of its own under the working directory, so a test never meets the real ones.
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(name.c_str()));
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  std::vector<std::string> envText = {"XDG_CONFIG_HOME=" + workDir + "/.config",
                                      "XDG_STATE_HOME=" + workDir + "/.state"};
  // The inherited values of the two variables are dropped, since a duplicate name would leave it
  // open which one the child sees.
  for (char** e = environ; *e; ++e)
    if (strncmp(*e, "XDG_CONFIG_HOME=", 16) != 0 && strncmp(*e, "XDG_STATE_HOME=", 15) != 0) envText.push_back(*e);
  std::vector<char*> envp;
  // These pointers go into the strings of envText, which must not grow or change from here until
  // execve.
  for (std::string& e : envText) envp.push_back(e.data());
  envp.push_back(nullptr);
  const pid_t pid = fork();
  if (pid == 0) {
    // The copies made by dup2 do not carry close-on-exec, so descriptors 0, 1 and 2 survive execve
    // while the original pipe ends go.
    dup2(in[0], 0);
    dup2(out[1], 1);
    if (err) dup2(err[1], 2);
    for (int fd : {in[0], in[1], out[0], out[1]}) close(fd);
    if (err) {
      close(err[0]);
      close(err[1]);
    }
    // _exit skips the exit handlers and stdio buffers copied from the parent. Status 126 means the
    // directory could not be entered, 127 that the program could not be run.
    if (chdir(workDir.c_str()) != 0) _exit(126);
    execve(exe.c_str(), argv.data(), envp.data());
    _exit(127);
  }
  // If the parent kept out[1] open, it would never see the end of the child's output.
  close(in[0]);
  close(out[1]);
  if (err) close(err[1]);
  return pid;
}

// A child killed by SIGKILL, signal 9, gives 128 + 9 = 137.
int exitCode(int status) { return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status); }

// Rounds toward zero, so less than a millisecond left counts as 0, and a passed deadline gives 0
// or less.
int millisecondsLeft(std::chrono::steady_clock::time_point deadline) {
  const auto left = deadline - std::chrono::steady_clock::now();
  return int(std::chrono::duration_cast<std::chrono::milliseconds>(left).count());
}

}  // namespace

std::string makeTempDir() {
  char tmpl[] = "/tmp/quillon-test-XXXXXX";
  const char* dir = mkdtemp(tmpl);
  // The fallback lacks the prefix that removeTempDir asks for, so cleaning up never deletes /tmp
  // itself.
  return dir ? dir : "/tmp";
}

bool startEngine(EngineProcess& e, const std::string& exe, const std::string& name,
                 const std::vector<std::string>& args, const std::string& workDir) {
  int in[2], out[2];
  if (pipe2(in, O_CLOEXEC) != 0 || pipe2(out, O_CLOEXEC) != 0) return false;
  const pid_t pid = spawn(exe, name, args, workDir, in, out, nullptr);
  if (pid < 0) return false;
  e.pid = pid;
  e.toEngine = in[1];
  e.fromEngine = out[0];
  e.workDir = workDir;
  e.pending.clear();
  return true;
}

bool startEngine(EngineProcess& e) { return startEngine(e, QUILLON_EXE, "quillon", {}, makeTempDir()); }

// write may take only part of the bytes, so the loop goes on from where it stopped. Errors other
// than an interruption drop the rest without a report; a caller notices only by the missing reply.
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

// Buffered lines are served before the clock is looked at, so they come back even with no time
// left. A read of "a\nb" returns "a" and keeps "b" in pending until its newline arrives.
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
    const int left = millisecondsLeft(deadline);
    if (left <= 0) return false;
    pollfd p{e.fromEngine, POLLIN, 0};
    const int r = poll(&p, 1, left);
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) return false;
    char buf[4096];
    const ssize_t n = read(e.fromEngine, buf, sizeof buf);
    if (n <= 0) {
      // At the end of output, text without a final newline is handed over as a last line; the next
      // call then returns false.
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

// One deadline covers all the lines skipped, each readLine getting only what remains of it.
// Skipped lines are lost to the caller but stay in the transcript.
bool readUntil(EngineProcess& e, const std::string& prefix, std::string& line, int timeoutMs) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  for (;;) {
    const int left = millisecondsLeft(deadline);
    if (left <= 0 || !readLine(e, line, left)) return false;
    if (line.compare(0, prefix.size(), prefix) == 0) return true;
  }
}

std::vector<std::string> syncLines(EngineProcess& e, int timeoutMs) {
  // Shared by all engines and never reset, so a late pong from an earlier sync cannot end this
  // one.
  static int counter = 1000;
  const std::string tag = std::to_string(++counter);
  sendLine(e, "ping " + tag);
  std::vector<std::string> lines;
  std::string line;
  // The timeout applies to each line anew, not to the whole exchange.
  while (readLine(e, line, timeoutMs)) {
    if (line == "pong " + tag) return lines;
    lines.push_back(line);
  }
  lines.push_back("<no pong>");
  return lines;
}

int closeAndWait(EngineProcess& e, int timeoutMs) {
  // A second call finds pid at -1 and does nothing, so a session may be finished by hand before
  // its destructor runs.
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
      // Waits for the killed child so that no zombie is left.
      waitpid(e.pid, &status, 0);
      close(e.fromEngine);
      e.fromEngine = -1;
      e.pid = -1;
      return -1;
    }
    // Drain output so the engine never blocks on a full pipe.
    std::string ignored;
    // The wait of up to 10 ms also paces the waitpid loop.
    readLine(e, ignored, 10);
  }
  close(e.fromEngine);
  e.fromEngine = -1;
  e.pid = -1;
  return exitCode(status);
}

int finishEngine(EngineProcess& e, int timeoutMs) {
  sendLine(e, "quit");
  return closeAndWait(e, timeoutMs);
}

void removeTempDir(const std::string& dir) {
  if (dir.rfind(TEMP_PREFIX, 0) != 0) return;
  std::error_code ec;
  std::filesystem::remove_all(dir, ec);
}

void removeWorkDir(const EngineProcess& e) { removeTempDir(e.workDir); }

RunResult runToCompletion(const std::string& exe, const std::string& name, const std::vector<std::string>& args,
                          const std::string& workDir, const std::string& input, int timeoutMs) {
  RunResult result;
  int in[2], out[2], err[2];
  if (pipe2(in, O_CLOEXEC) != 0 || pipe2(out, O_CLOEXEC) != 0 || pipe2(err, O_CLOEXEC) != 0) return result;
  const pid_t pid = spawn(exe, name, args, workDir, in, out, err);
  if (pid < 0) return result;
  // The input is written as the process reads it, so that neither side blocks on a full pipe.
  int inFd = in[1], outFd = out[0], errFd = err[0];
  // A blocking write of more than the pipe has room for would stop the loop from reading, while
  // the child may itself be stuck writing.
  fcntl(inFd, F_SETFL, O_NONBLOCK);
  size_t written = 0;
  if (input.empty()) {
    close(inFd);
    inFd = -1;
  }
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  while (outFd >= 0 || errFd >= 0) {
    const int left = millisecondsLeft(deadline);
    if (left <= 0) {
      // The waitpid after the loop then reports this as status 137.
      kill(pid, SIGKILL);
      break;
    }
    pollfd fds[3];
    nfds_t n = 0;
    if (outFd >= 0) fds[n++] = {outFd, POLLIN, 0};
    if (errFd >= 0) fds[n++] = {errFd, POLLIN, 0};
    if (inFd >= 0) fds[n++] = {inFd, POLLOUT, 0};
    if (poll(fds, n, left) < 0 && errno != EINTR) break;
    for (nfds_t i = 0; i < n; ++i) {
      if (fds[i].revents == 0) continue;
      if (fds[i].fd == inFd) {
        const ssize_t w = write(inFd, input.data() + written, input.size() - written);
        if (w > 0) written += size_t(w);
        // Closing gives the child its end of input. A full pipe or an interruption keeps the
        // descriptor for the next round; another error means that the rest cannot be delivered.
        if ((w < 0 && errno != EAGAIN && errno != EINTR) || written == input.size()) {
          close(inFd);
          inFd = -1;
        }
        continue;
      }
      // A reference, so that setting fd to -1 below also takes the stream out of the next poll.
      int& fd = fds[i].fd == outFd ? outFd : errFd;
      char buf[4096];
      const ssize_t r = read(fd, buf, sizeof buf);
      if (r < 0 && errno == EINTR) continue;
      if (r <= 0) {
        close(fd);
        fd = -1;
        continue;
      }
      (&fd == &outFd ? result.out : result.err).append(buf, size_t(r));
    }
  }
  for (int fd : {inFd, outFd, errFd})
    if (fd >= 0) close(fd);
  int status = 0;
  waitpid(pid, &status, 0);
  result.status = exitCode(status);
  return result;
}

void TempDir::write(const std::string& name, const std::string& bytes) const {
  std::ofstream(file(name), std::ios::binary) << bytes;
}

// Replaces an existing file of that name and throws when the copy fails.
void TempDir::copyFixture(const std::string& fixture, const std::string& name) const {
  std::filesystem::copy_file(std::string(QUILLON_TEST_DATA) + "/" + fixture, file(name),
                             std::filesystem::copy_options::overwrite_existing);
}

std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}
