// Runs the real engine in a temporary working directory and talks to it through pipes.
#pragma once
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "../files/binary_text.h"

namespace filestest {

struct RunResult {
  int status = -1;  // exit status, or -1 when the process did not exit normally
  std::string out;
  std::string err;
};

// A fresh working directory, removed with the object.
struct TempDir {
  std::filesystem::path path;
  TempDir() {
    char name[] = "/tmp/quillon_files_XXXXXX";
    path = mkdtemp(name);
  }
  ~TempDir() {
    std::error_code ec;
    std::filesystem::remove_all(path, ec);
  }
  std::string file(const std::string& name) const { return (path / name).string(); }
  void write(const std::string& name, const std::string& text) const {
    std::ofstream(path / name, std::ios::binary) << text;
  }
  // Copies a fixture from the test data under another name.
  void copyFixture(const std::string& fixture, const std::string& name) const {
    std::filesystem::copy_file(std::filesystem::path(QUILLON_TEST_DATA) / "files" / fixture, path / name,
                               std::filesystem::copy_options::overwrite_existing);
  }
};

// Starts the engine (invoked as "quillon", so its log lands in `dir`) with the options,
// writes `input` to its standard input, closes it and collects everything it writes.
// A safety limit kills an engine that does not end within a minute.
inline RunResult runEngine(const TempDir& dir, const std::vector<std::string>& options, const std::string& input) {
  int in[2], out[2], err[2];
  RunResult result;
  if (pipe(in) != 0 || pipe(out) != 0 || pipe(err) != 0) return result;
  const pid_t pid = fork();
  if (pid == 0) {
    dup2(in[0], 0);
    dup2(out[1], 1);
    dup2(err[1], 2);
    for (int fd : {in[0], in[1], out[0], out[1], err[0], err[1]}) close(fd);
    if (chdir(dir.path.c_str()) != 0) _exit(126);
    std::vector<char*> argv;
    std::string name = "quillon";
    argv.push_back(name.data());
    std::vector<std::string> copies(options);
    for (std::string& o : copies) argv.push_back(o.data());
    argv.push_back(nullptr);
    execv(QUILLON_EXE, argv.data());
    _exit(127);
  }
  close(in[0]);
  close(out[1]);
  close(err[1]);
  signal(SIGPIPE, SIG_IGN);
  fcntl(in[1], F_SETFL, O_NONBLOCK);
  size_t written = 0;
  int inFd = in[1];
  if (input.empty()) {
    close(inFd);
    inFd = -1;
  }
  bool outOpen = true, errOpen = true;
  int waitedMs = 0;
  while (outOpen || errOpen) {
    pollfd fds[3];
    int n = 0;
    if (outOpen) fds[n++] = {out[0], POLLIN, 0};
    if (errOpen) fds[n++] = {err[0], POLLIN, 0};
    if (inFd >= 0) fds[n++] = {inFd, POLLOUT, 0};
    const int ready = poll(fds, nfds_t(n), 100);
    if (ready == 0) {
      waitedMs += 100;
      if (waitedMs > 60000) {
        kill(pid, SIGKILL);
        break;
      }
      continue;
    }
    for (int i = 0; i < n; ++i) {
      if (fds[i].revents == 0) continue;
      if (fds[i].fd == inFd) {
        const ssize_t w = write(inFd, input.data() + written, input.size() - written);
        if (w > 0) written += size_t(w);
        if (w < 0 || written == input.size()) {
          close(inFd);
          inFd = -1;
        }
        continue;
      }
      char buf[4096];
      const ssize_t r = read(fds[i].fd, buf, sizeof buf);
      const bool isOut = fds[i].fd == out[0];
      if (r <= 0) {
        (isOut ? outOpen : errOpen) = false;
        continue;
      }
      (isOut ? result.out : result.err).append(buf, size_t(r));
    }
  }
  if (inFd >= 0) close(inFd);
  close(out[0]);
  close(err[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return result;
}

// Text after the banner line.
inline std::string afterBanner(const std::string& out) {
  const size_t nl = out.find('\n');
  return nl == std::string::npos ? std::string() : out.substr(nl + 1);
}

constexpr const char* START_BOARD =
    "TCFDRFCT\nPPPPPPPP\n........\n........\n........\n........\npppppppp\ntcfdrfct\n";

}  // namespace filestest
