#pragma once

// The byte arithmetic of the scrambling pair step, by table: a byte's bit order reversed, and
// the two bytes a pair of protected bytes stands for. Scramble, Unscramble and the readers that
// look at single bytes of a restored line all use these, so they cannot disagree.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace quillbex::protect {

inline constexpr std::array<uint8_t, 256> kReversedBits = [] {
  std::array<uint8_t, 256> table{};
  for (int byte = 0; byte < 256; ++byte) {
    int reversed = 0;
    for (int bit = 0; bit < 8; ++bit) reversed |= ((byte >> bit) & 1) << (7 - bit);
    table[static_cast<std::size_t>(byte)] = static_cast<uint8_t>(reversed);
  }
  return table;
}();

inline uint8_t ReversedBits(uint8_t byte) { return kReversedBits[byte]; }

// The pair step, then the complement step, on one whole pair: the odd-numbered bits (0xAA) of
// the two bytes exchanged and each byte's bit order reversed (reversal moves the bits of 0xAA
// to 0x55), then every byte complemented. `first` and `second` are the pair's bytes; the
// result for the pair's first byte is PairThenComplement(first, second), for its second byte
// PairThenComplement(second, first).
inline uint8_t PairThenComplement(uint8_t own, uint8_t partner) {
  return static_cast<uint8_t>(~((ReversedBits(own) & 0xAA) | (ReversedBits(partner) & 0x55)));
}

// Byte `index` of Unscramble(line), from the one or two bytes of the line it depends on.
// Unscramble ends by exchanging the pair's bytes, so byte 2k comes from the pair step of byte
// 2k + 1. A last odd byte, with no partner, takes itself as one: the two halves of the mix are
// then its own reversed bits, which is all it gets. No branch on the length's parity, which a
// scan over lines of any length could not predict.
inline uint8_t UnscrambledByte(std::string_view line, std::size_t index) {
  const std::size_t pair_index = index ^ 1;
  const std::size_t partner = pair_index < line.size() ? pair_index : index;
  return PairThenComplement(static_cast<uint8_t>(line[partner]), static_cast<uint8_t>(line[index]));
}

}  // namespace quillbex::protect
