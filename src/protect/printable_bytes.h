#pragma once

// Showing byte strings (names typed at the logon, lines of the data files) as printable ASCII
// in logs and listings, so that no byte in them can forge a line or a control sequence. What a
// caller does with the backslash and the quote is its own choice; the rest is shared.

#include <string>
#include <string_view>

namespace quillbex::protect {

// A byte from 0x20 (space) to 0x7E, which is shown as itself.
constexpr bool IsPrintableAscii(char c) { return c >= 0x20 && c < 0x7F; }

// Appends the byte as \xHH, two upper-case hex digits.
inline void AppendHexEscape(std::string& out, char c) {
  constexpr char kDigits[] = "0123456789ABCDEF";
  const auto byte = static_cast<unsigned char>(c);
  out += "\\x";
  out += kDigits[byte >> 4];
  out += kDigits[byte & 0x0F];
}

// The bytes as printable ASCII: every other byte, and `also_escaped` (the caller's escape or
// quote character), as \xHH.
inline std::string EscapedAscii(std::string_view bytes, char also_escaped) {
  std::string shown;
  for (const char c : bytes) {
    if (IsPrintableAscii(c) && c != also_escaped) {
      shown += c;
    } else {
      AppendHexEscape(shown, c);
    }
  }
  return shown;
}

}  // namespace quillbex::protect
