// The SSE2 path, which every x86-64 has: masks and the scrambling 16 bytes at a time.

#include <cstring>
#include <string>
#include <string_view>

#include "protect/short_line_codec.h"
#include "protect/short_line_word_steps.h"
#include "protect/short_line_words.h"

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <emmintrin.h>

namespace quillbex::protect::short_line {
namespace {

#define QUILLBEX_PATH_TARGET __attribute__((target("sse2")))

// 16 bytes as two 8-byte loads: the bytes were just written a word at a time, and a load that
// takes bytes from two earlier stores waits until both have reached the cache.
QUILLBEX_PATH_TARGET __m128i Load(const uint8_t* bytes) {
  return _mm_set_epi64x(static_cast<long long>(LoadWord(bytes + 8)),
                        static_cast<long long>(LoadWord(bytes)));
}

QUILLBEX_PATH_TARGET Mask PathEqualMask(const uint8_t* bytes, std::size_t size, uint8_t byte) {
  const __m128i wanted = _mm_set1_epi8(static_cast<char>(byte));
  Mask mask = 0;
  for (std::size_t k = 0; 16 * k < size; ++k) {
    const auto bits =
        static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(Load(bytes + 16 * k), wanted)));
    mask |= Mask{bits} << (16 * k);
  }
  return mask & FirstBytes(size);
}

QUILLBEX_PATH_TARGET Mask PathHighMask(const uint8_t* bytes, std::size_t size) {
  Mask mask = 0;
  for (std::size_t k = 0; 16 * k < size; ++k) {
    mask |= Mask{static_cast<unsigned>(_mm_movemask_epi8(Load(bytes + 16 * k)))} << (16 * k);
  }
  return mask & FirstBytes(size);
}

QUILLBEX_PATH_TARGET std::size_t PathExpand(const uint8_t* compressed, Mask with_blank,
                                            std::size_t from, std::size_t end, uint8_t* to,
                                            std::size_t at) {
  return ExpandByWords(compressed, with_blank, from, end, to, at);
}

QUILLBEX_PATH_TARGET std::size_t PathCountBits(Mask mask) { return CountBits(mask); }

#include "protect/short_line_steps.inc"

#undef QUILLBEX_PATH_TARGET

}  // namespace

namespace sse2 {
bool Protect(std::string_view text, std::string& line) { return ProtectInWords(text, line); }
bool Restore(std::string_view line, std::string& text) { return RestoreInWords(line, text); }
}  // namespace sse2

}  // namespace quillbex::protect::short_line

#else

namespace quillbex::protect::short_line::sse2 {
bool Protect(std::string_view, std::string&) { return false; }
bool Restore(std::string_view, std::string&) { return false; }
}  // namespace quillbex::protect::short_line::sse2

#endif
