// What the engine prints that several protocol tests look for: the banner and the start board.
#pragma once
#include <string>

inline bool startsWithBanner(const std::string& out) { return out.rfind("Quillon 1.0 ", 0) == 0; }

// Text after the banner line.
inline std::string afterBanner(const std::string& out) {
  const size_t nl = out.find('\n');
  return nl == std::string::npos ? std::string() : out.substr(nl + 1);
}

// PRINT of the start position.
constexpr const char* START_BOARD = "TCFDRFCT\nPPPPPPPP\n........\n........\n........\n........\npppppppp\ntcfdrfct\n";
