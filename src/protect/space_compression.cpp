/*
 * Folds runs of blanks into fewer bytes and expands them again. Compression reads and writes the
 * same buffer, which works because no run is written longer than it was read. To expand, a caller
 * sizes a buffer with ExpandedLength, rejects a negative result, then calls ExpandBlanks.
 */
#include "protect/space_compression.h"

#include <cstddef>

namespace quillbex::protect {

namespace {

constexpr uint8_t kBlank = 0x20;
constexpr uint8_t kHighBit = 0x80;
constexpr uint8_t kRunMarker = 0x80;
constexpr uint8_t kTwoBlanks = 0xA0;

}  // namespace

int16_t CompressBlanks(std::span<uint8_t> text) {
  const std::size_t length = text.size();
  std::size_t read = 0;
  std::size_t write = 0;
  while (read < length) {
    std::size_t run = 0;
    while (read < length && text[read] == kBlank) {
      ++run;
      ++read;
    }
    if (run == 1) {
      if (write == 0) {
        ++write;  // a leading single blank stands as itself, already in place
      } else {
        // The byte before is the non-blank copied at the end of the previous turn: "a b" becomes
        // 0xE1 0x62.
        text[write - 1] |= kHighBit;
      }
    } else if (run == 2) {
      text[write++] = kTwoBlanks;
    } else if (run >= 3) {
      text[write++] = kRunMarker;
      // Five blanks give 0x85; 200 give 0xC8, which expands to only 72.
      text[write++] = static_cast<uint8_t>((run & 0xFF) | kHighBit);
    }
    if (read < length) text[write++] = text[read++];
  }
  return static_cast<int16_t>(write);
}

int16_t ExpandedLength(std::span<const uint8_t> text) {
  uint16_t total = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const uint8_t byte = text[i];
    if (byte < kRunMarker) {
      total = static_cast<uint16_t>(total + 1);
    } else if (byte > kRunMarker) {
      total = static_cast<uint16_t>(total + 2);
    } else {
      if (i + 1 == text.size()) return -1;
      total = static_cast<uint16_t>(total + static_cast<uint8_t>(text[++i] - kRunMarker));
    }
  }
  // A sum of 40000 comes out as -25536, while 65537 wraps to 1 and passes as valid.
  return static_cast<int16_t>(total);
}

void ExpandBlanks(std::span<const uint8_t> text, std::span<uint8_t> buffer) {
  std::size_t out = 0;
  const auto put = [&](uint8_t byte) {
    // Drops the excess when the summed length wrapped and the buffer is shorter than the
    // expansion.
    if (out < buffer.size()) buffer[out++] = byte;
  };
  for (std::size_t i = 0; i < text.size(); ++i) {
    const uint8_t byte = text[i];
    if (byte < kRunMarker) {
      put(byte);
    } else if (byte > kRunMarker) {
      // This also covers 0xA0, which yields 0x20 and then the blank.
      put(static_cast<uint8_t>(byte - kHighBit));
      put(kBlank);
    } else if (i + 1 < text.size()) {
      const uint8_t count = static_cast<uint8_t>(text[++i] - kRunMarker);
      for (int n = 0; n < count; ++n) put(kBlank);
    }
  }
}

}  // namespace quillbex::protect
