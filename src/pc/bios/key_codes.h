#pragma once

// The key words of the BIOS type-ahead (scan code in the high byte, character in the low byte)
// for scan code set 1, as an enhanced BIOS makes them.

#include <cstdint>
#include <optional>

namespace quillbex::pc {

// The key word a make code gives under the keyboard flag byte 0040:0017 (`flags`), or none when
// the combination types nothing. `extended`: the code came behind E0h (a grey key), whose
// character byte is E0h. Alt with a keypad digit gives none: it goes into the Alt number.
std::optional<uint16_t> KeyWord(uint8_t code, bool extended, uint8_t flags);

// The digit of a keypad key (7 8 9 / 4 5 6 / 1 2 3 / 0), or none.
std::optional<uint8_t> KeypadDigit(uint8_t code);

// A stored key word as the standard read functions (INT 16h 00h and 01h) give it: grey keys lose
// their E0h character byte, keypad Enter and / read as their main-keyboard twins, and the
// combinations an 84-key keyboard cannot type (scan codes above 84h) are none, to be skipped.
std::optional<uint16_t> StandardKeyWord(uint16_t key);

}  // namespace quillbex::pc
