#include "protect/scrambling.h"

#include <algorithm>
#include <cstddef>
#include <utility>

namespace quillbex::protect {

namespace {

constexpr uint8_t kEvenBits = 0x55;
constexpr uint8_t kOddBits = 0xAA;

uint8_t ReverseBits(uint8_t byte) {
  uint8_t reversed = 0;
  for (int bit = 0; bit < 8; ++bit) {
    reversed = static_cast<uint8_t>((reversed << 1) | ((byte >> bit) & 1));
  }
  return reversed;
}

void PairStep(std::span<uint8_t> text) {
  std::size_t i = 0;
  for (; i + 1 < text.size(); i += 2) {
    const uint8_t b0 = text[i];
    const uint8_t b1 = text[i + 1];
    text[i] = ReverseBits(static_cast<uint8_t>((b0 & kEvenBits) | (b1 & kOddBits)));
    text[i + 1] = ReverseBits(static_cast<uint8_t>((b1 & kEvenBits) | (b0 & kOddBits)));
  }
  if (i < text.size()) text[i] = ReverseBits(text[i]);
}

void ComplementStep(std::span<uint8_t> text) {
  for (uint8_t& byte : text) byte = static_cast<uint8_t>(0xFF - byte);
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

void Scramble(std::span<uint8_t> text) {
  PairStep(text);
  ComplementStep(text);
}

void Unscramble(std::span<uint8_t> text) {
  PairStep(text);
  ComplementStep(text);
  SwapStep(text);
}

}  // namespace quillbex::protect
