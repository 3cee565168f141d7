// The SSE2 path, which every x86-64 has: masks and the scrambling 16 bytes at a time.

#include <cstring>
#include <string>
#include <string_view>

#include "protect/short_line_codec.h"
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

// As PairThenComplementByWords, 16 bytes at a time; shifts of 16-bit lanes do for bytes,
// since the masks drop whatever crosses into the neighbour.
QUILLBEX_PATH_TARGET void PathPairThenComplement(uint8_t* bytes, std::size_t size,
                                                 uint64_t own_bits) {
  if (size == 0) return;
  const uint8_t odd_last = static_cast<uint8_t>(~ReversedBits(bytes[size - 1]));
  const __m128i ones = _mm_set1_epi8(static_cast<char>(0x55));
  const __m128i pairs = _mm_set1_epi8(0x33);
  const __m128i nibbles = _mm_set1_epi8(0x0F);
  const __m128i all = _mm_set1_epi8(static_cast<char>(0xFF));
  const __m128i own = _mm_set1_epi64x(static_cast<long long>(own_bits));
  for (std::size_t k = 0; 16 * k < size; ++k) {
    __m128i x = Load(bytes + 16 * k);
    x = _mm_or_si128(_mm_and_si128(_mm_srli_epi16(x, 1), ones),
                     _mm_slli_epi16(_mm_and_si128(x, ones), 1));
    x = _mm_or_si128(_mm_and_si128(_mm_srli_epi16(x, 2), pairs),
                     _mm_slli_epi16(_mm_and_si128(x, pairs), 2));
    x = _mm_or_si128(_mm_and_si128(_mm_srli_epi16(x, 4), nibbles),
                     _mm_slli_epi16(_mm_and_si128(x, nibbles), 4));
    x = _mm_xor_si128(x, all);
    const __m128i partner = _mm_or_si128(_mm_srli_epi16(x, 8), _mm_slli_epi16(x, 8));
    const __m128i mixed = _mm_or_si128(_mm_and_si128(x, own), _mm_andnot_si128(own, partner));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(bytes + 16 * k), mixed);
  }
  if (size % 2 == 1) bytes[size - 1] = odd_last;
}

QUILLBEX_PATH_TARGET std::size_t PathExpand(const uint8_t* compressed, Mask, std::size_t from,
                                            std::size_t end, uint8_t* to, std::size_t at) {
  return ExpandByBytes(compressed, from, end, to, at);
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
