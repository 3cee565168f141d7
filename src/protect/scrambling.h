#pragma once

// The byte-string transforms of protected lines. Each works in place, keeps the length and
// leaves texts of length 0 and 1 as they are (except Scramble and Unscramble, which also
// transform a lone byte).

#include <cstdint>
#include <span>

namespace quillbex::protect {

// b0 b1 ... b(n-1) becomes b1 ... b(n-1) b0.
void RotateLeft(std::span<uint8_t> text);
// b0 b1 ... b(n-1) becomes b(n-1) b0 ... b(n-2).
void RotateRight(std::span<uint8_t> text);
// b0 b1 ... b(n-1) becomes b(n-1) ... b1 b0.
void ReverseText(std::span<uint8_t> text);

// The pair step, then the complement step. The pair step takes the whole pairs from the start:
// the odd-numbered bits (mask 0xAA) of the two bytes are exchanged and each byte's bit order is
// reversed; a last odd byte only has its bit order reversed. The complement step makes every
// byte b into 0xFF - b.
void Scramble(std::span<uint8_t> text);

// The pair step, the complement step, then the two bytes of every whole pair exchanged; undoes
// Scramble for texts of every length.
void Unscramble(std::span<uint8_t> text);

}  // namespace quillbex::protect
