#pragma once

// The pieces of the short-line codec that every path shares, in plain C++ on 64-bit words:
// masks with one bit a byte, words of a line read and written, and the tables that the
// vector paths shuffle bytes by. A short line is at most 64 bytes, so one Mask covers it.

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "protect/pair_bits.h"

namespace quillbex::protect::short_line {

using Mask = uint64_t;

inline constexpr std::size_t kMaxShort = 64;
// Restoring declines a line that expands beyond this (the general code takes it).
inline constexpr std::size_t kMaxExpanded = 192;
inline constexpr uint8_t kBlank = 0x20;
inline constexpr uint8_t kRunMarker = 0x80;
inline constexpr uint8_t kHighBit = 0x80;

inline Mask FirstBytes(std::size_t count) {
  return count >= 64 ? ~Mask{0} : (Mask{1} << count) - 1;
}

// A short line's bytes, with room on either side for whole words read or written across its
// ends (what is read there is never used, what is written there never kept).
struct Padded {
  alignas(64) uint8_t before[64];
  uint8_t at[kMaxShort];
  uint8_t after[32];
};

inline std::size_t Words(std::size_t size) { return (size + 7) / 8; }

// The set bits of a mask, without the population-count instruction that a processor may lack
// (where it is missing, the compiler calls a library routine instead, several times slower).
inline std::size_t CountBits(uint64_t bits) {
  bits = bits - ((bits >> 1) & 0x5555555555555555);
  bits = (bits & 0x3333333333333333) + ((bits >> 2) & 0x3333333333333333);
  bits = (bits + (bits >> 4)) & 0x0F0F0F0F0F0F0F0F;
  return static_cast<std::size_t>((bits * 0x0101010101010101) >> 56);
}

inline uint64_t LoadWord(const uint8_t* bytes) {
  uint64_t word;
  std::memcpy(&word, bytes, sizeof word);
  if constexpr (std::endian::native == std::endian::big) word = __builtin_bswap64(word);
  return word;
}

inline void StoreWord(uint8_t* bytes, uint64_t word) {
  if constexpr (std::endian::native == std::endian::big) word = __builtin_bswap64(word);
  std::memcpy(bytes, &word, sizeof word);
}

inline constexpr uint64_t kEachByte = 0x0101010101010101;

// The `size` bytes (up to 64) at `from` into `to`, a whole word at a time, the last word padded
// with zeros; reads nothing past them. (A copy by memcpy writes overlapping pieces, and a word
// read back across two of them makes the processor wait for both to reach its cache.)
inline void CopyInWords(const char* from, std::size_t size, uint8_t* to) {
  const auto* bytes = reinterpret_cast<const uint8_t*>(from);
  std::size_t at = 0;
  for (; at + 8 <= size; at += 8) {
    uint64_t word = LoadWord(bytes + at);
    // Kept a loop of words: the compiler would make it a string move, whose stores the loads
    // that follow cannot take their bytes from until the move has reached the cache.
    __asm__("" : "+r"(word));
    StoreWord(to + at, word);
  }
  const std::size_t rest = size - at;
  if (rest == 0) return;
  uint64_t last = 0;
  if (size >= 8) {
    last = LoadWord(bytes + size - 8) >> (8 * (8 - rest));
  } else {
    for (std::size_t i = 0; i < rest; ++i) last |= uint64_t{bytes[i]} << (8 * i);
  }
  StoreWord(to + at, last);
}

// Bit k set when byte k of the word has its high bit set (byte 0 the first in memory).
inline unsigned HighBitsOfWord(uint64_t word) {
  return static_cast<unsigned>((((word & (kEachByte * 0x80)) >> 7) * 0x0102040810204080) >> 56);
}

// Bit k set when byte k of the word is `byte`.
inline unsigned BytesEqualInWord(uint64_t word, uint8_t byte) {
  const uint64_t differs = word ^ (kEachByte * byte);
  // High bit of each byte set when that byte is not zero, with no carry between bytes.
  const uint64_t nonzero = ((differs & (kEachByte * 0x7F)) + kEachByte * 0x7F) | differs;
  return HighBitsOfWord(~nonzero);
}

inline Mask EqualMaskByWords(const uint8_t* bytes, std::size_t size, uint8_t byte) {
  Mask mask = 0;
  for (std::size_t k = 0; k < Words(size); ++k) {
    mask |= Mask{BytesEqualInWord(LoadWord(bytes + 8 * k), byte)} << (8 * k);
  }
  return mask & FirstBytes(size);
}

inline Mask HighMaskByWords(const uint8_t* bytes, std::size_t size) {
  Mask mask = 0;
  for (std::size_t k = 0; k < Words(size); ++k) {
    mask |= Mask{HighBitsOfWord(LoadWord(bytes + 8 * k))} << (8 * k);
  }
  return mask & FirstBytes(size);
}

// For each 8 bits, the word with 0x80 in the bytes those bits stand for.
inline constexpr std::array<uint64_t, 256> kHighBitsOfBytes = [] {
  std::array<uint64_t, 256> table{};
  for (unsigned bits = 0; bits < 256; ++bits) {
    for (unsigned k = 0; k < 8; ++k) {
      if ((bits >> k) & 1) table[bits] |= uint64_t{0x80} << (8 * k);
    }
  }
  return table;
}();

// Sets the high bit of the bytes that `mask` marks.
inline void SetHighBits(uint8_t* bytes, std::size_t size, Mask mask) {
  for (std::size_t k = 0; k < Words(size); ++k) {
    const uint64_t bits = kHighBitsOfBytes[(mask >> (8 * k)) & 0xFF];
    if (bits != 0) StoreWord(bytes + 8 * k, LoadWord(bytes + 8 * k) | bits);
  }
}

// Shuffles for the vector paths. For 8 bits of a mask: the places of the marked bytes of 8,
// in order (the rest 0x80, which gives a zero byte).
inline constexpr std::array<std::array<uint8_t, 8>, 256> kCompressShuffles = [] {
  std::array<std::array<uint8_t, 8>, 256> table{};
  for (unsigned bits = 0; bits < 256; ++bits) {
    unsigned out = 0;
    for (unsigned k = 0; k < 8; ++k) {
      if ((bits >> k) & 1) table[bits][out++] = static_cast<uint8_t>(k);
    }
    while (out < 8) table[bits][out++] = 0x80;
  }
  return table;
}();

// For 8 bits marking which of 8 bytes a blank follows: byte k at its place and, after each
// marked one, place 8 (where the vector paths keep a blank).
inline constexpr std::array<std::array<uint8_t, 16>, 256> kExpandShuffles = [] {
  std::array<std::array<uint8_t, 16>, 256> table{};
  for (unsigned bits = 0; bits < 256; ++bits) {
    unsigned out = 0;
    for (unsigned k = 0; k < 8; ++k) {
      table[bits][out++] = static_cast<uint8_t>(k);
      if ((bits >> k) & 1) table[bits][out++] = 8;
    }
    while (out < 16) table[bits][out++] = 8;
  }
  return table;
}();

}  // namespace quillbex::protect::short_line
