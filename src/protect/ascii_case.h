#pragma once

// Letters and their case as DOS takes them for names, keywords and drive letters: only A to Z
// and a to z count, every other byte (the code page's letters above 127 included) is kept,
// whatever the host's locale.

#include <string>
#include <string_view>

namespace quillbex::protect {

constexpr bool IsAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

constexpr char AsciiLower(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

constexpr char AsciiUpper(char c) {
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

inline std::string AsciiUpper(std::string_view text) {
  std::string upper(text);
  for (char& c : upper) c = AsciiUpper(c);
  return upper;
}

}  // namespace quillbex::protect
