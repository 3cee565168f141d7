// The portable path: plain C++ on 64-bit words, for every processor.

#include <cstring>
#include <string>
#include <string_view>

#include "protect/short_line_codec.h"
#include "protect/short_line_word_steps.h"
#include "protect/short_line_words.h"

namespace quillbex::protect::short_line {
namespace {

#define QUILLBEX_PATH_TARGET

// Reads whole words, so the bytes must be readable up to the next multiple of 8: a size of 13
// reads 16 bytes, and the mask keeps only bits 0 to 12.
Mask PathEqualMask(const uint8_t* bytes, std::size_t size, uint8_t byte) {
  return EqualMaskByWords(bytes, size, byte);
}
// In compressed text a run marker (0x80) and a count such as 0x83 have the high bit too, so this
// mask alone does not tell which bytes a blank follows.
Mask PathHighMask(const uint8_t* bytes, std::size_t size) { return HighMaskByWords(bytes, size); }
// Needs room past both ends, as it reads 4 bytes and writes 8 at each step: 5 bytes with one
// marked in the first 4 return `at` + 6, but the second store, at `at` + 5, runs through `at` +
// 12.
std::size_t PathExpand(const uint8_t* compressed, Mask with_blank, std::size_t from,
                       std::size_t end, uint8_t* to, std::size_t at) {
  return ExpandByWords(compressed, with_blank, from, end, to, at);
}

std::size_t PathCountBits(Mask mask) { return CountBits(mask); }

#include "protect/short_line_steps.inc"

#undef QUILLBEX_PATH_TARGET

}  // namespace

namespace portable {
bool Protect(std::string_view text, std::string& line) { return ProtectInWords(text, line); }
bool Restore(std::string_view line, std::string& text) { return RestoreInWords(line, text); }
}  // namespace portable

}  // namespace quillbex::protect::short_line
