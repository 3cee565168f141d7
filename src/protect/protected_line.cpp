/*
 * Turns a text into its protected form and back, trying the short-line routine first and otherwise
 * running general steps in place. Protecting compresses blanks, reorders, then scrambles;
 * restoring undoes these in the opposite order and measures the expansion before writing any of
 * it.
 */
#include "protect/protected_line.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <span>
#include <stdexcept>
#include <utility>

#include "protect/byte_span.h"
#include "protect/line_order.h"
#include "protect/scrambling.h"
#include "protect/short_line_codec.h"
#include "protect/space_compression.h"

namespace quillbex::protect {

namespace {
// The largest value of the int16_t in which CompressBlanks returns its length.
constexpr std::size_t kMaxTextLength = 32767;
}  // namespace

void ProtectLineInto(std::string_view text, std::string& line) {
  if (text.size() > kMaxTextLength) {
    throw std::length_error("a protected line is made of at most 32767 bytes of text");
  }
  if (ProtectShortLine(text, line)) return;
  line.assign(text);
  line.resize(static_cast<std::size_t>(CompressBlanks(ByteSpan(line))));
  // Taken after the resize: reordering and pairing depend on the length, so they must cover the
  // compressed bytes alone.
  const auto bytes = ByteSpan(line);
  ReverseThenRotateLeftTwice(bytes);
  Scramble(bytes);
}

std::string ProtectLine(std::string_view text) {
  std::string line;
  ProtectLineInto(text, line);
  return line;
}

bool RestoreLineInto(std::string_view line, std::string& text) {
  if (RestoreShortLine(line, text)) return true;
  // The steps below overwrite their input and `line` is read-only, so they run on a copy.
  std::array<uint8_t, kShortLine> short_line;
  std::string long_line;
  std::span<uint8_t> compressed;
  if (line.size() <= short_line.size()) {
    compressed = std::span(short_line).first(line.size());
    std::copy(line.begin(), line.end(), reinterpret_cast<char*>(compressed.data()));
  } else {
    long_line.assign(line);
    compressed = ByteSpan(long_line);
  }
  Unscramble(compressed);
  RotateRightTwiceThenReverse(compressed);
  const int16_t length = ExpandedLength(compressed);
  // Tested before the resize, so a corrupt line leaves `text` unchanged.
  if (length < 0) return false;
  text.resize(static_cast<std::size_t>(length));
  ExpandBlanks(compressed, ByteSpan(text));
  return true;
}

std::optional<std::string> RestoreLine(std::string_view line) {
  std::string text;
  if (!RestoreLineInto(line, text)) return std::nullopt;
  return text;
}

}  // namespace quillbex::protect
