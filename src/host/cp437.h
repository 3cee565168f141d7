#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace quillbex::host {

// The Unicode code point of a code page 437 glyph as the PC shows it in text mode (the
// control codes 01h-1Fh and 7Fh as their symbols, 00h as a blank).
char32_t Cp437ToUnicode(uint8_t character);

// The glyph in UTF-8.
std::string Cp437ToUtf8(uint8_t character);

// The code page 437 byte for a code point, or -1 when the code page has no such character.
int UnicodeToCp437(char32_t code_point);

// Decodes UTF-8 into code page 437. A character the code page lacks (or a broken sequence)
// becomes `replacement`; with a replacement of 0 the whole conversion fails instead.
std::optional<std::string> Utf8ToCp437(std::string_view text, char replacement);

// A glyph for a terminal that cannot show Unicode: printable ASCII as itself, the box-drawing
// and block characters as the terminal's line-drawing set (`line_drawing`: `character` is the
// VT100 line-drawing letter, as curses names them), anything else as '?'.
struct NarrowGlyph {
  char character = '?';
  bool line_drawing = false;
};
NarrowGlyph Cp437ToNarrow(uint8_t character);

}  // namespace quillbex::host
