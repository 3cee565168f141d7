/*
 * Runs byte transforms that work in place and compares the bytes they leave behind. A table fixes
 * known inputs and outputs, including empty and one-byte ones. Scramble is then checked against a
 * separate bit-level model built on Reverse16, for every byte pair and every lone byte. Round
 * trips on whole texts come last, tying Scramble to Unscramble and one rotation to the other.
 */
#include "protect/scrambling.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace quillbex::protect {
namespace {

using Bytes = std::vector<uint8_t>;
using Transform = void (*)(std::span<uint8_t>);

// Takes the bytes by value, so the transform changes a private copy and the caller's input stays
// usable for a later comparison.
Bytes Applied(Transform transform, Bytes bytes) {
  transform(bytes);
  return bytes;
}

struct TransformCase {
  std::string name;
  Transform transform;
  Bytes input;
  Bytes output;
};

void PrintTo(const TransformCase& value, std::ostream* out) { *out << value.name; }

class TransformTable : public testing::TestWithParam<TransformCase> {};

TEST_P(TransformTable, Gives) {
  EXPECT_EQ(Applied(GetParam().transform, GetParam().input), GetParam().output);
}

// The case names become part of the test names, so they must be unique and hold only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Examples, TransformTable,
    testing::Values(
        TransformCase{"ScramblePair", Scramble, {0x41, 0x42}, {0x3D, 0xFD}},
        TransformCase{"ScrambleOneByte", Scramble, {0x41}, {0x7D}},
        TransformCase{"ScrambleOddLength", Scramble, {0x41, 0x42, 0x43}, {0x3D, 0xFD, 0x3D}},
        TransformCase{"ScrambleToCarriageReturn", Scramble, {0x45, 0x4A}, {0x0D, 0xFD}},
        TransformCase{"ScrambleEmpty", Scramble, {}, {}},
        TransformCase{"UnscrambleEmpty", Unscramble, {}, {}},
        TransformCase{"RotateLeft", RotateLeft, {0x61, 0x62, 0x63, 0x64}, {0x62, 0x63, 0x64, 0x61}},
        TransformCase{
            "RotateRight", RotateRight, {0x61, 0x62, 0x63, 0x64}, {0x64, 0x61, 0x62, 0x63}},
        TransformCase{"ReverseText", ReverseText, {0x61, 0x62, 0x63}, {0x63, 0x62, 0x61}},
        TransformCase{"RotateLeftOneByte", RotateLeft, {0x61}, {0x61}},
        TransformCase{"RotateRightEmpty", RotateRight, {}, {}},
        TransformCase{"ReverseOneByte", ReverseText, {0x61}, {0x61}}),
    [](const auto& case_info) { return case_info.param.name; });

uint16_t Reverse16(uint16_t word) {
  uint16_t reversed = 0;
  for (int bit = 0; bit < 16; ++bit)
    reversed = static_cast<uint16_t>((reversed << 1) | ((word >> bit) & 1));
  return reversed;
}

// The pair step read as a 16-bit little-endian word: all 16 bits reversed, then the odd bits
// of the word's two bytes exchanged; Scramble then complements.
TEST(Scramble, EveryPairMatchesTheWordFormOfThePairStep) {
  for (unsigned b0 = 0; b0 < 256; ++b0) {
    for (unsigned b1 = 0; b1 < 256; ++b1) {
      // For 0x41, 0x42 the word is 0x4241, reversed 0x8242, so low is 0x42 and high 0x82. The
      // first byte is 0xFF - (0x40 | 0x82) = 0x3D and the second 0xFF - (0x00 | 0x02) = 0xFD, as
      // in the table.
      const uint16_t reversed = Reverse16(static_cast<uint16_t>(b0 | (b1 << 8)));
      const unsigned low = reversed & 0xFFu;
      const unsigned high = reversed >> 8;
      const Bytes expected{static_cast<uint8_t>(0xFF - ((low & 0x55) | (high & 0xAA))),
                           static_cast<uint8_t>(0xFF - ((high & 0x55) | (low & 0xAA)))};
      ASSERT_EQ(Applied(Scramble, {static_cast<uint8_t>(b0), static_cast<uint8_t>(b1)}), expected)
          << b0 << " " << b1;
    }
  }
}

TEST(Scramble, LoneByteIsBitReversedAndComplementedForEveryValue) {
  for (unsigned b = 0; b < 256; ++b) {
    // A byte reversed as a 16-bit word lands in the upper half, hence the shift: 0x41 gives
    // 0x8200, then 0x82, and its complement is 0x7D.
    const uint8_t reversed = static_cast<uint8_t>(Reverse16(static_cast<uint16_t>(b)) >> 8);
    ASSERT_EQ(Applied(Scramble, {static_cast<uint8_t>(b)}),
              Bytes{static_cast<uint8_t>(0xFF - reversed)});
  }
}

TEST(Scramble, UnscrambleUndoesItAndTwiceSwapsPairs) {
  std::mt19937 random(1990);
  for (std::size_t length = 0; length <= 40; ++length) {
    Bytes text(length);
    for (uint8_t& byte : text) byte = static_cast<uint8_t>(random());
    EXPECT_EQ(Applied(Unscramble, Applied(Scramble, text)), text) << length;
    Bytes swapped = text;
    // Scramble is not its own inverse: twice exchanges the bytes of each pair. The bound leaves
    // the last byte of an odd length where it is.
    for (std::size_t i = 0; i + 1 < length; i += 2) std::swap(swapped[i], swapped[i + 1]);
    EXPECT_EQ(Applied(Scramble, Applied(Scramble, text)), swapped) << length;
  }
}

TEST(Rotate, RightUndoesLeft) {
  const Bytes text{1, 2, 3, 4, 5};
  EXPECT_EQ(Applied(RotateRight, Applied(RotateLeft, text)), text);
}

}  // namespace
}  // namespace quillbex::protect
