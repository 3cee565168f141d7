/*
 * Cuts text into lines by two different line-end rules and quotes text for messages. Both
 * splitters eat the view from the front and copy each line, so the result outlives the input.
 */
#include "admin/text_lines.h"

#include "protect/printable_bytes.h"

namespace quillbex::admin {

std::vector<std::string> SplitInputLines(std::string_view data) {
  std::vector<std::string> lines;
  while (!data.empty()) {
    const std::size_t end = data.find('\n');
    std::string_view line = data.substr(0, end);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (end == std::string_view::npos) {
      // "a\nb\r" gives "a" and "b", while a lone CR after the last LF is empty once stripped and
      // adds no line.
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
    // Only one LF belongs to the CR: "a\r\n\nb" gives "a" and then "\nb".
    if (!data.empty() && data.front() == '\n') data.remove_prefix(1);
  }
  return lines;
}

std::string Quoted(std::string_view text) {
  std::string quoted = "\"";
  for (const char c : text) {
    if (c == '"' || c == '\\') {
      quoted += '\\';
      quoted += c;
    } else if (protect::IsPrintableAscii(c)) {
      quoted += c;
    } else {
      protect::AppendHexEscape(quoted, c);
    }
  }
  return quoted + "\"";
}

}  // namespace quillbex::admin
