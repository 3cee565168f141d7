#include "protect/restored_text_matcher.h"

#include <cstdint>

#include "protect/line_order.h"
#include "protect/pair_bits.h"
#include "protect/protected_line.h"

namespace quillbex::protect {

namespace {

constexpr uint8_t kRunMarker = 0x80;
constexpr uint8_t kHighBit = 0x80;
constexpr char kBlank = ' ';

// Up to this length a compressed text cannot expand to a negative length (at most 128 runs of
// 255 blanks make 32640), so only a run marker without its count byte makes it corrupt.
constexpr std::size_t kNeverNegative = 256;

}  // namespace

RestoredTextMatcher::RestoredTextMatcher(std::string_view text) : text_(text) {}

RestoredTextMatcher::Verdict RestoredTextMatcher::Check(std::string_view line) {
  if (line.size() <= kNeverNegative) return CheckShortLine(line);
  if (!RestoreLine(line, restored_)) return Verdict::kCorrupt;
  return restored_ == text_ ? Verdict::kMatch : Verdict::kOther;
}

// Reads the compressed text byte by byte straight from the protected line (each byte from the
// one or two it depends on) and expands it against the text, stopping at the first difference.
// The corruption test comes first, so that a line that differs early is still judged whole.
RestoredTextMatcher::Verdict RestoredTextMatcher::CheckShortLine(std::string_view line) const {
  const std::size_t size = line.size();
  if (size == 0) return text_.empty() ? Verdict::kMatch : Verdict::kOther;
  const auto compressed = [&](std::size_t i) {
    return UnscrambledByte(line, ReorderedPlace(i, size));
  };

  // A last 0x80 is a marker without its count when it ends an odd run of 0x80 bytes: the
  // first of the run is read as a marker (the byte before it is neither 0x80 nor a marker),
  // the next as its count, and so on.
  if (compressed(size - 1) == kRunMarker) {
    std::size_t run = 1;
    while (run < size && compressed(size - 1 - run) == kRunMarker) ++run;
    if (run % 2 == 1) return Verdict::kCorrupt;
  }

  const std::size_t length = text_.size();
  std::size_t out = 0;
  const auto expect = [&](char byte) { return out < length && text_[out++] == byte; };
  for (std::size_t i = 0; i < size; ++i) {
    const uint8_t byte = compressed(i);
    if (byte < kRunMarker) {
      if (!expect(static_cast<char>(byte))) return Verdict::kOther;
    } else if (byte > kRunMarker) {
      if (!expect(static_cast<char>(byte - kHighBit)) || !expect(kBlank)) return Verdict::kOther;
    } else {
      // Not the last byte: that case was corrupt above.
      const auto blanks = static_cast<uint8_t>(compressed(++i) - kRunMarker);
      for (int n = 0; n < blanks; ++n) {
        if (!expect(kBlank)) return Verdict::kOther;
      }
    }
  }
  return out == length ? Verdict::kMatch : Verdict::kOther;
}

}  // namespace quillbex::protect
