#pragma once

// The streams a command works with: data in, data out, messages out.

#include <istream>
#include <ostream>
#include <string>
#include <string_view>

namespace quillbex::admin {

inline constexpr std::string_view kToolName = "quillbex-admin";

struct Io {
  std::istream& in;
  std::ostream& out;
  std::ostream& err;
  bool interactive = false;  // `in` is a terminal: prompts may be shown and echo turned off
  int terminal_width = 0;    // `out` is a terminal this many columns wide; 0 when it is not

  // One message line on `err`, after the tool's name.
  void Message(std::string_view text) const { err << kToolName << ": " << text << '\n'; }
  void Warning(std::string_view text) const { err << kToolName << ": warning: " << text << '\n'; }
};

// Everything left on the stream, byte for byte.
std::string ReadAll(std::istream& in);

}  // namespace quillbex::admin
