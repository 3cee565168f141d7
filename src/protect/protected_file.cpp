#include "protect/protected_file.h"

#include "protect/protected_line.h"

namespace quillbex::protect {

namespace {
constexpr std::string_view kLineEnd = "\r\n";
constexpr char kEndOfFile = 0x1A;
constexpr std::size_t kMaxTextLength = 32767;
}  // namespace

std::vector<std::string> SplitProtectedLines(std::string_view data) {
  if (!data.empty() && data.back() == kEndOfFile) data.remove_suffix(1);
  std::vector<std::string> lines;
  while (!data.empty()) {
    const std::size_t end = data.find(kLineEnd);
    if (end == std::string_view::npos) {
      lines.emplace_back(data);
      break;
    }
    lines.emplace_back(data.substr(0, end));
    data.remove_prefix(end + kLineEnd.size());
  }
  return lines;
}

std::string JoinProtectedLines(std::span<const std::string> lines) {
  std::string data;
  for (const std::string& line : lines) {
    data += line;
    data += kLineEnd;
  }
  return data;
}

LineFate FateInProtectedFile(std::string_view text) {
  if (text.size() > kMaxTextLength) return LineFate::kChanged;
  const std::string line = ProtectLine(text);
  // Followed by its CR LF, a line reads back whole unless it holds CR LF itself: a CR as its
  // last byte gives CR CR LF, which still ends at the terminator, and a 0x1A as its last byte
  // is never the file's last byte.
  if (line.find(kLineEnd) != std::string::npos) return LineFate::kSplit;
  const auto restored = RestoreLine(line);
  return restored && *restored == text ? LineFate::kKept : LineFate::kChanged;
}

}  // namespace quillbex::protect
