// Test inputs with NUL and other bytes that a plain C string cannot hold.
#pragma once
#include <cstddef>
#include <string>

// A string literal with its NUL bytes, without the terminator.
template <size_t N>
std::string binaryText(const char (&text)[N]) {
  return std::string(text, N - 1);
}
