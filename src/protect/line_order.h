#pragma once

// The byte order of a protected line against its compressed text. Protecting reverses the
// compressed text and rotates it left twice; restoring rotates right twice and reverses. For a
// line of n bytes both come to the same exchange of places, made in one pass:
//
//   compressed  c0 c1 ... c(n-3) c(n-2) c(n-1)
//   reordered   c(n-3) ... c1 c0 c(n-1) c(n-2)
//
// so byte i of the compressed text stands at place (n - 3 - i) mod n of the reordered one, and
// back.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <utility>

namespace quillbex::protect {

// ReverseText, then RotateLeft twice.
inline void ReverseThenRotateLeftTwice(std::span<uint8_t> text) {
  if (text.size() < 2) return;
  std::reverse(text.begin(), text.end() - 2);
  std::swap(text[text.size() - 2], text[text.size() - 1]);
}

// RotateRight twice, then ReverseText: the same exchange of places.
inline void RotateRightTwiceThenReverse(std::span<uint8_t> text) {
  ReverseThenRotateLeftTwice(text);
}

// The place in the reordered text of byte `index` of a text of `size` bytes (and back).
inline std::size_t ReorderedPlace(std::size_t index, std::size_t size) {
  if (index + 3 <= size) return size - 3 - index;
  return size == 1 ? 0 : 2 * size - 3 - index;  // the last two places, wrapped round
}

}  // namespace quillbex::protect
