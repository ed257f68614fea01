// Thinking lines as the protocol tests read them (UCI info lines and xboard thinking lines),
// and a session switched to UCI that runs a search up to its bestmove.
#pragma once
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "support/engine_session.h"

inline bool startsWith(const std::string& s, const std::string& prefix) { return s.rfind(prefix, 0) == 0; }

inline bool hasLine(const Lines& lines, const std::string& line) {
  for (const std::string& l : lines)
    if (l == line) return true;
  return false;
}

// One thinking line of either protocol, read into its fields.
struct Thinking {
  int depth = -1;
  int line = 0;    // the multipv rank, 0 when none is given
  long score = 0;  // centipawns; a mate in n is 100000 - n, being mated -100000 + n
  unsigned long long nodes = 0;
  std::string first;  // the first move of the line
};

// "info depth D ... [multipv I] score cp X|mate N ... pv M ...", or nothing for another info line.
inline bool readUciInfo(const std::string& text, Thinking& t) {
  if (!startsWith(text, "info depth ")) return false;
  std::istringstream in(text);
  std::string word;
  while (in >> word) {
    if (word == "depth") in >> t.depth;
    else if (word == "nodes") in >> t.nodes;
    else if (word == "multipv") in >> t.line;
    else if (word == "score") {
      std::string kind;
      long n = 0;
      in >> kind >> n;
      t.score = kind == "mate" ? (n > 0 ? 100000 - n : -100000 - n) : n;
    } else if (word == "pv") {
      in >> t.first;
      break;
    }
  }
  return t.depth >= 0;
}

// "D S T N M ...": an xboard thinking line (the score in centipawns as printed).
inline bool readXboardThinking(const std::string& text, Thinking& t) {
  std::istringstream in(text);
  unsigned long time = 0;
  if (!(in >> t.depth >> t.score >> time >> t.nodes >> t.first)) return false;
  return true;
}

// A session switched to UCI.
struct UciSession : EngineSession {
  UciSession() {
    EXPECT_TRUE(started);
    sendLine(e, "uci");
    std::string line;
    while (readLine(e, line, replyMs) && line != "uciok") handshake.push_back(line);
  }
  // Sends the lines, the last one a go, and reads up to its bestmove: the info lines read
  // into `infos`, the move returned ("" on timeout).
  std::string search(const Lines& lines, std::vector<Thinking>& infos, int timeoutMs = 60000) {
    for (const std::string& l : lines) sendLine(e, l);
    std::string line;
    while (readLine(e, line, timeoutMs)) {
      if (startsWith(line, "bestmove ")) return line.substr(9, line.find(' ', 9) - 9);
      Thinking t;
      if (readUciInfo(line, t)) infos.push_back(t);
    }
    return "";
  }
  Lines handshake;
};

// The lines of the deepest iteration, in the order printed.
inline std::vector<Thinking> deepest(const std::vector<Thinking>& infos) {
  std::vector<Thinking> last;
  for (const Thinking& t : infos) {
    if (!last.empty() && t.depth != last.back().depth) last.clear();
    last.push_back(t);
  }
  return last;
}
