#include "protect/protected_line.h"

#include <stdexcept>

#include "protect/byte_span.h"
#include "protect/scrambling.h"
#include "protect/space_compression.h"

namespace quillbex::protect {

namespace {
constexpr std::size_t kMaxTextLength = 32767;
}  // namespace

std::string ProtectLine(std::string_view text) {
  if (text.size() > kMaxTextLength) {
    throw std::length_error("a protected line is made of at most 32767 bytes of text");
  }
  std::string line(text);
  line.resize(static_cast<std::size_t>(CompressBlanks(ByteSpan(line))));
  const auto bytes = ByteSpan(line);
  ReverseText(bytes);
  RotateLeft(bytes);
  RotateLeft(bytes);
  Scramble(bytes);
  return line;
}

std::optional<std::string> RestoreLine(std::string_view line) {
  std::string compressed(line);
  const auto bytes = ByteSpan(compressed);
  Unscramble(bytes);
  RotateRight(bytes);
  RotateRight(bytes);
  ReverseText(bytes);
  const int16_t length = ExpandedLength(bytes);
  if (length < 0) return std::nullopt;
  std::string text(static_cast<std::size_t>(length), ' ');
  ExpandBlanks(bytes, ByteSpan(text));
  return text;
}

}  // namespace quillbex::protect
