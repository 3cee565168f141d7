#pragma once

#include <cstdint>
#include <string>

namespace quillbex::host {

// The Unicode code point of a code page 437 glyph as the PC shows it in text mode (the
// control codes 01h-1Fh and 7Fh as their symbols, 00h as a blank).
char32_t Cp437ToUnicode(uint8_t character);

// The glyph in UTF-8.
std::string Cp437ToUtf8(uint8_t character);

// The code page 437 byte for a code point, or -1 when the code page has no such character.
int UnicodeToCp437(char32_t code_point);

}  // namespace quillbex::host
