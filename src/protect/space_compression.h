#pragma once

// Space compression: runs of blanks in a line of 7-bit text folded into the high bit of the
// byte before them or into short markers, never making the text longer.
//
// Compressed form, byte by byte: 0x00-0x7F stand for themselves; 0x81-0xFF for the byte minus
// 0x80 followed by one blank; 0x80 and a count byte c for (c - 0x80) mod 256 blanks. A 0x80
// with no count byte after it makes the text malformed.
//
// Only 7-bit text with runs of at most 127 blanks, and no zero byte before a single blank,
// comes back as it went in: a byte of 0x80 or above is read back as a marker, a longer run is
// counted modulo 256, and a zero byte with its high bit set becomes a run marker.

#include <cstdint>
#include <span>

namespace quillbex::protect {

// Rewrites the text (0 to 32767 bytes) in place from its start in one pass and returns the
// compressed length; the bytes beyond it are of no meaning. A single blank at the very first
// position stays 0x20; elsewhere it sets the high bit of the byte before it. Two blanks become
// 0xA0, n = 3 or more become 0x80 and 0x80 + n (n taken modulo 256, so only up to 127 is exact).
int16_t CompressBlanks(std::span<uint8_t> text);

// The length the compressed text expands to: 1 for each byte 0x00-0x7F, 2 for each byte
// 0x81-0xFF, (c - 0x80) mod 256 for each pair 0x80 c, summed modulo 65536 into a signed 16-bit
// value; -1 when the text ends in a 0x80 without a count byte. Nothing else is checked, so
// callers treat every negative result as malformed.
int16_t ExpandedLength(std::span<const uint8_t> text);

// Overwrites the buffer (sized by ExpandedLength of the same text, which must not be negative)
// with the expanded text. Writing never goes beyond the buffer's end.
void ExpandBlanks(std::span<const uint8_t> text, std::span<uint8_t> buffer);

}  // namespace quillbex::protect
