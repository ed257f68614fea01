// Test inputs with NUL and other bytes that a plain C string cannot hold.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

// A string literal with its NUL bytes, without the terminator.
template <size_t N>
std::string binaryText(const char (&text)[N]) {
  return std::string(text, N - 1);
}

// `size` bytes of noise from a xorshift generator started at `seed`: the same bytes every run.
inline std::string randomBytes(size_t size, uint32_t seed) {
  std::string bytes(size, '\0');
  uint32_t x = seed;
  for (char& ch : bytes) {
    x ^= x << 13, x ^= x >> 17, x ^= x << 5;
    ch = char(x);
  }
  return bytes;
}
