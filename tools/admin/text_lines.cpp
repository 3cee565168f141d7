#include "admin/text_lines.h"

#include <cstdio>

namespace quillbex::admin {

std::vector<std::string> SplitInputLines(std::string_view data) {
  std::vector<std::string> lines;
  while (!data.empty()) {
    const std::size_t end = data.find('\n');
    std::string_view line = data.substr(0, end);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (end == std::string_view::npos) {
      if (!line.empty()) lines.emplace_back(line);
      break;
    }
    lines.emplace_back(line);
    data.remove_prefix(end + 1);
  }
  return lines;
}

std::vector<std::string> SplitDosTextLines(std::string_view data) {
  if (const std::size_t mark = data.find('\x1A'); mark != std::string_view::npos) {
    data = data.substr(0, mark);
  }
  std::vector<std::string> lines;
  while (!data.empty()) {
    const std::size_t end = data.find('\r');
    if (end == std::string_view::npos) {
      lines.emplace_back(data);
      break;
    }
    lines.emplace_back(data.substr(0, end));
    data.remove_prefix(end + 1);
    if (!data.empty() && data.front() == '\n') data.remove_prefix(1);
  }
  return lines;
}

std::string Quoted(std::string_view text) {
  std::string quoted = "\"";
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      quoted += '\\';
      quoted += c;
    } else if (byte >= 0x20 && byte < 0x7F) {
      quoted += c;
    } else {
      char escape[5];
      std::snprintf(escape, sizeof escape, "\\x%02X", byte);
      quoted += escape;
    }
  }
  return quoted + "\"";
}

}  // namespace quillbex::admin
