#pragma once

// Upper-casing as DOS does it for names and keywords: only a to z change, every other byte
// (the code page's letters above 127 included) is kept, whatever the host's locale.

#include <string>
#include <string_view>

namespace quillbex::protect {

constexpr char AsciiUpper(char c) {
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

inline std::string AsciiUpper(std::string_view text) {
  std::string upper(text);
  for (char& c : upper) c = AsciiUpper(c);
  return upper;
}

}  // namespace quillbex::protect
