#pragma once

// The steps of the short-line codec a word at a time, for the paths that have no byte shuffle
// (portable and SSE2): bytes dropped and blanks put in by tables of moves within a word, and
// the reordering and the scrambling done on whole words, so that no load waits for bytes from
// stores of another size or place.

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "protect/pair_bits.h"
#include "protect/short_line_words.h"

namespace quillbex::protect::short_line {

// For each 8 bits, how the bytes of a word that they mark move down to its low end: those
// kept, then the bytes moving down by 1, 2 and 4 places, in that order (each kept byte moves
// by the number of bytes dropped below it, a bit of that number at a time, and never lands on
// another), and how many stay.
struct Compaction {
  uint64_t kept;
  uint64_t moves[3];
  unsigned count;
};

inline constexpr std::array<Compaction, 256> kCompactions = [] {
  std::array<Compaction, 256> table{};
  for (unsigned bits = 0; bits < 256; ++bits) {
    Compaction& compaction = table[bits];
    unsigned place[8] = {};
    unsigned distance[8] = {};
    unsigned dropped = 0;
    for (unsigned k = 0; k < 8; ++k) {
      place[k] = k;
      distance[k] = dropped;
      if ((bits >> k) & 1) {
        compaction.kept |= uint64_t{0xFF} << (8 * k);
        ++compaction.count;
      } else {
        ++dropped;
      }
    }
    for (unsigned step = 0; step < 3; ++step) {
      for (unsigned k = 0; k < 8; ++k) {
        if (((bits >> k) & 1) && ((distance[k] >> step) & 1)) {
          compaction.moves[step] |= uint64_t{0xFF} << (8 * place[k]);
          place[k] -= 1u << step;
        }
      }
    }
  }
  return table;
}();

// The bytes of `word` that `bits` marks, in order from its low end, zeros above them.
inline uint64_t CompactedWord(uint64_t word, const Compaction& compaction) {
  word &= compaction.kept;
  uint64_t moving = word & compaction.moves[0];
  word = (word ^ moving) | (moving >> 8);
  moving = word & compaction.moves[1];
  word = (word ^ moving) | (moving >> 16);
  moving = word & compaction.moves[2];
  return (word ^ moving) | (moving >> 32);
}

// A protected line being made, as whole words (little-endian byte order, byte 0 lowest), with
// a zero word before its first: every access is to a whole word at a word's place, so no load
// waits for bytes from stores of another size or place.
struct LineWords {
  uint64_t before = 0;
  uint64_t words[kMaxShort / 8 + 1];
};

// The bytes of the first `size` (up to 64) of `values` that `kept` marks, in order, into
// `compressed`, 8 at a time; returns how many.
inline std::size_t CompressByWords(const uint8_t* values, Mask kept, std::size_t size,
                                   LineWords& compressed) {
  std::size_t count = 0;
  compressed.words[0] = 0;
  for (std::size_t k = 0; k < Words(size); ++k) {
    const Compaction& compaction = kCompactions[(kept >> (8 * k)) & 0xFF];
    const uint64_t word = CompactedWord(LoadWord(values + 8 * k), compaction);
    const std::size_t at = count / 8;
    const unsigned shift = static_cast<unsigned>(count % 8) * 8;
    compressed.words[at] |= word << shift;
    compressed.words[at + 1] = (word >> 1) >> (63 - shift);
    count += compaction.count;
  }
  return count;
}

// The 8 bytes from byte `first` on of the words. Below 0 they are the zero word before them;
// a word wholly below 0 (asked for by the reordering, which keeps none of its bytes) is that
// word.
inline uint64_t WordAt(const LineWords& line, std::ptrdiff_t first) {
  const uint64_t* words = line.words;
  if (first < -8) first = -8;
  const std::ptrdiff_t at = first >= 0 ? first / 8 : -1;
  const auto shift = static_cast<unsigned>(first - 8 * at) * 8;
  return (words[at] >> shift) | ((words[at + 1] << 1) << (63 - shift));
}

inline uint8_t ByteAt(const LineWords& line, std::size_t place) {
  return static_cast<uint8_t>(line.words[place / 8] >> (8 * (place % 8)));
}

// `word` with byte `place` - 8 * `k` (when it is one of its bytes) made `byte`.
inline uint64_t WithByte(uint64_t word, std::size_t k, std::size_t place, uint8_t byte) {
  if (place / 8 != k) return word;
  const unsigned shift = static_cast<unsigned>(place % 8) * 8;
  return (word & ~(uint64_t{0xFF} << shift)) | (uint64_t{byte} << shift);
}

// The pair step and the complement step on one word, 8 whole bytes: each byte reversed and
// complemented, then its own bits (0xAA for Scramble; 0x55 for Unscramble, whose exchange of
// the pair's bytes that gives) mixed with its partner's.
inline uint64_t PairThenComplementWord(uint64_t x, uint64_t own_bits) {
  x = ((x >> 1) & (kEachByte * 0x55)) | ((x & (kEachByte * 0x55)) << 1);
  x = ((x >> 2) & (kEachByte * 0x33)) | ((x & (kEachByte * 0x33)) << 2);
  x = ((x >> 4) & (kEachByte * 0x0F)) | ((x & (kEachByte * 0x0F)) << 4);
  x = ~x;
  constexpr uint64_t kFirstOfPairs = 0x00FF00FF00FF00FF;
  const uint64_t partner = ((x >> 8) & kFirstOfPairs) | ((x & kFirstOfPairs) << 8);
  return (x & own_bits) | (partner & ~own_bits);
}

// Byte `place` of the words made `byte`.
inline void PutByte(uint64_t* words, std::size_t place, uint8_t byte) {
  words[place / 8] = WithByte(words[place / 8], place / 8, place, byte);
}

// Writes the last `count` (1 to 7) bytes of the line from the low bytes of `word`.
inline void StorePartWord(uint8_t* out, std::size_t count, uint64_t word) {
  if (count & 4) {
    const auto four = static_cast<uint32_t>(word);
    std::memcpy(out, &four, 4);
    out += 4;
    word >>= 32;
  }
  if (count & 2) {
    const auto two = static_cast<uint16_t>(word);
    std::memcpy(out, &two, 2);
    out += 2;
    word >>= 16;
  }
  if (count & 1) *out = static_cast<uint8_t>(word);
}

// The compressed line, reordered (as line_order.h has it) and scrambled, as the `length` bytes of
// `line`: made in whole words and written straight into it.
inline void StoreProtected(const LineWords& compressed, std::size_t length, std::string& line) {
  line.resize(length);
  auto* out = reinterpret_cast<uint8_t*>(line.data());
  if (length < 2) {
    if (length == 1) out[0] = static_cast<uint8_t>(~ReversedBits(ByteAt(compressed, 0)));
    return;
  }
  const uint8_t last = ByteAt(compressed, length - 1);
  const uint8_t before_last = ByteAt(compressed, length - 2);
  uint64_t words[kMaxShort / 8];
  const std::size_t count = Words(length);
  for (std::size_t k = 0; k < count; ++k) {
    const std::ptrdiff_t first =
        static_cast<std::ptrdiff_t>(length) - 10 - static_cast<std::ptrdiff_t>(8 * k);
    words[k] = __builtin_bswap64(WordAt(compressed, first));
  }
  PutByte(words, length - 2, last);
  PutByte(words, length - 1, before_last);
  for (std::size_t k = 0; k < count; ++k) {
    words[k] = PairThenComplementWord(words[k], kEachByte * 0xAA);
  }
  if (length % 2 == 1) {
    PutByte(words, length - 1, static_cast<uint8_t>(~ReversedBits(before_last)));
  }
  const std::size_t whole = length / 8;
  for (std::size_t k = 0; k < whole; ++k) StoreWord(out + 8 * k, words[k]);
  if (length % 8 != 0) StorePartWord(out + 8 * whole, length % 8, words[whole]);
}

// The first steps of restoring a line of up to 64 bytes: Unscramble, then the reordering of
// line_order.h, into `compressed` (with room as Padded's), in whole words throughout.
inline void UnscrambleAndReorder(std::string_view line, uint8_t* compressed) {
  const std::size_t size = line.size();
  if (size < 2) {
    if (size == 1)
      compressed[0] = static_cast<uint8_t>(~ReversedBits(static_cast<uint8_t>(line[0])));
    return;
  }
  alignas(8) uint8_t copy[kMaxShort + 8];
  CopyInWords(line.data(), size, copy);
  LineWords unscrambled;
  const std::size_t count = Words(size);
  for (std::size_t k = 0; k < count; ++k) {
    unscrambled.words[k] = PairThenComplementWord(LoadWord(copy + 8 * k), kEachByte * 0x55);
  }
  if (size % 2 == 1) {
    PutByte(unscrambled.words, size - 1,
            static_cast<uint8_t>(~ReversedBits(static_cast<uint8_t>(line[size - 1]))));
  }
  unscrambled.words[count] = 0;
  uint64_t words[kMaxShort / 8];
  for (std::size_t k = 0; k < count; ++k) {
    const std::ptrdiff_t first =
        static_cast<std::ptrdiff_t>(size) - 10 - static_cast<std::ptrdiff_t>(8 * k);
    words[k] = __builtin_bswap64(WordAt(unscrambled, first));
  }
  PutByte(words, size - 2, ByteAt(unscrambled, size - 1));
  PutByte(words, size - 1, ByteAt(unscrambled, size - 2));
  for (std::size_t k = 0; k < count; ++k) StoreWord(compressed + 8 * k, words[k]);
}

// Puts `byte` at place `place` of the bytes, through the whole word it lies in (bytes written a
// word at a time, read back a word at a time).
inline void PutByteInWord(uint8_t* bytes, std::size_t place, uint8_t byte) {
  uint8_t* word_start = bytes + place / 8 * 8;
  StoreWord(word_start, WithByte(LoadWord(word_start), 0, place % 8, byte));
}

// For each 4 bits marking which of 4 bytes a blank follows: how the bytes move up a word to
// their places, by 2 places and then by 1 (each by the number of blanks below it, a bit of that
// number at a time, never landing on another), the blanks between them, and how many bytes
// the 4 give.
struct Expansion {
  uint64_t moves[2];
  uint64_t blanks;
  unsigned count;
};

inline constexpr std::array<Expansion, 16> kExpansions = [] {
  std::array<Expansion, 16> table{};
  for (unsigned bits = 0; bits < 16; ++bits) {
    Expansion& expansion = table[bits];
    unsigned place[4] = {};
    unsigned distance[4] = {};
    unsigned blanks = 0;
    for (unsigned k = 0; k < 4; ++k) {
      place[k] = k;
      distance[k] = blanks;
      blanks += (bits >> k) & 1;
    }
    for (unsigned step = 0; step < 2; ++step) {
      const unsigned by = 2 >> step;
      for (unsigned k = 0; k < 4; ++k) {
        if (distance[k] & by) {
          expansion.moves[step] |= uint64_t{0xFF} << (8 * place[k]);
          place[k] += by;
        }
      }
    }
    for (unsigned k = 0; k < 4; ++k) {
      if ((bits >> k) & 1) expansion.blanks |= uint64_t{kBlank} << (8 * (place[k] + 1));
    }
    expansion.count = 4 + blanks;
  }
  return table;
}();

// Expands the compressed bytes from ... end (none a run marker or its count) at `to` + `at`, 4
// at a time: each byte without its high bit, and a blank after those that `with_blank` marks.
// Returns the new end. Writes up to 8 bytes past it.
inline std::size_t ExpandByWords(const uint8_t* compressed, Mask with_blank, std::size_t from,
                                 std::size_t end, uint8_t* to, std::size_t at) {
  for (std::size_t i = from; i < end; i += 4) {
    // A last piece of fewer than 4 bytes is written whole all the same; what lies past `end`
    // is written over next or cut off.
    const std::size_t taken = end - i < 4 ? end - i : 4;
    const auto bits = static_cast<unsigned>((with_blank >> i) & ((1u << taken) - 1));
    const Expansion& expansion = kExpansions[bits];
    uint32_t four;
    std::memcpy(&four, compressed + i, 4);
    if constexpr (std::endian::native == std::endian::big) four = __builtin_bswap32(four);
    uint64_t word = four;
    uint64_t moving = word & expansion.moves[0];
    word = (word ^ moving) | (moving << 16);
    moving = word & expansion.moves[1];
    word = (word ^ moving) | (moving << 8);
    StoreWord(to + at, (word & (kEachByte * 0x7F)) | expansion.blanks);
    at += taken + (expansion.count - 4);
  }
  return at;
}

}  // namespace quillbex::protect::short_line
