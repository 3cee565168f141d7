#include "protect/scrambling.h"

#include <algorithm>
#include <cstddef>
#include <utility>

#include "protect/pair_bits.h"

namespace quillbex::protect {

namespace {

// The pair step and the complement step in one pass: that is Scramble, and Unscramble but for
// its final exchange of each pair's bytes.
void PairThenComplementStep(std::span<uint8_t> text) {
  std::size_t i = 0;
  for (; i + 1 < text.size(); i += 2) {
    const uint8_t b0 = text[i];
    const uint8_t b1 = text[i + 1];
    text[i] = PairThenComplement(b0, b1);
    text[i + 1] = PairThenComplement(b1, b0);
  }
  if (i < text.size()) text[i] = static_cast<uint8_t>(~ReversedBits(text[i]));
}

void SwapStep(std::span<uint8_t> text) {
  for (std::size_t i = 0; i + 1 < text.size(); i += 2) std::swap(text[i], text[i + 1]);
}

}  // namespace

void RotateLeft(std::span<uint8_t> text) {
  if (text.size() > 1) std::rotate(text.begin(), text.begin() + 1, text.end());
}

void RotateRight(std::span<uint8_t> text) {
  if (text.size() > 1) std::rotate(text.begin(), text.end() - 1, text.end());
}

void ReverseText(std::span<uint8_t> text) { std::reverse(text.begin(), text.end()); }

void Scramble(std::span<uint8_t> text) { PairThenComplementStep(text); }

void Unscramble(std::span<uint8_t> text) {
  PairThenComplementStep(text);
  SwapStep(text);
}

}  // namespace quillbex::protect
