// The AVX2 path: masks and the scrambling 32 bytes at a time, and bytes dropped and blanks put
// in 8 bytes at a time by shuffles from tables.

#include <cstring>
#include <string>
#include <string_view>

#include "protect/short_line_codec.h"
#include "protect/short_line_words.h"

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>

namespace quillbex::protect::short_line {
namespace {

#define QUILLBEX_PATH_TARGET __attribute__((target("avx2,ssse3,bmi,popcnt")))

QUILLBEX_PATH_TARGET __m256i Load(const uint8_t* bytes) {
  return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(bytes));
}

QUILLBEX_PATH_TARGET Mask PathEqualMask(const uint8_t* bytes, std::size_t size, uint8_t byte) {
  const __m256i wanted = _mm256_set1_epi8(static_cast<char>(byte));
  const auto low =
      static_cast<uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(Load(bytes), wanted)));
  Mask mask = low;
  if (size > 32) {
    const auto high =
        static_cast<uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(Load(bytes + 32), wanted)));
    mask |= Mask{high} << 32;
  }
  return mask & FirstBytes(size);
}

QUILLBEX_PATH_TARGET Mask PathHighMask(const uint8_t* bytes, std::size_t size) {
  Mask mask = static_cast<uint32_t>(_mm256_movemask_epi8(Load(bytes)));
  if (size > 32) mask |= Mask{static_cast<uint32_t>(_mm256_movemask_epi8(Load(bytes + 32)))} << 32;
  return mask & FirstBytes(size);
}

// As PairThenComplementByWords, 32 bytes at a time: each nibble reversed by table, the
// partner's byte brought over by a shuffle.
QUILLBEX_PATH_TARGET void PathPairThenComplement(uint8_t* bytes, std::size_t size,
                                                 uint64_t own_bits) {
  if (size == 0) return;
  const uint8_t odd_last = static_cast<uint8_t>(~ReversedBits(bytes[size - 1]));
  // The low nibble reversed into the high one, and the high one reversed into the low one.
  const __m256i low_reversed =
      _mm256_setr_epi8(0x00, char(0x80), 0x40, char(0xC0), 0x20, char(0xA0), 0x60, char(0xE0), 0x10,
                       char(0x90), 0x50, char(0xD0), 0x30, char(0xB0), 0x70, char(0xF0), 0x00,
                       char(0x80), 0x40, char(0xC0), 0x20, char(0xA0), 0x60, char(0xE0), 0x10,
                       char(0x90), 0x50, char(0xD0), 0x30, char(0xB0), 0x70, char(0xF0));
  const __m256i high_reversed = _mm256_setr_epi8(
      0x0, 0x8, 0x4, 0xC, 0x2, 0xA, 0x6, 0xE, 0x1, 0x9, 0x5, 0xD, 0x3, 0xB, 0x7, 0xF, 0x0, 0x8, 0x4,
      0xC, 0x2, 0xA, 0x6, 0xE, 0x1, 0x9, 0x5, 0xD, 0x3, 0xB, 0x7, 0xF);
  const __m256i exchange = _mm256_setr_epi8(1, 0, 3, 2, 5, 4, 7, 6, 9, 8, 11, 10, 13, 12, 15, 14, 1,
                                            0, 3, 2, 5, 4, 7, 6, 9, 8, 11, 10, 13, 12, 15, 14);
  const __m256i nibble = _mm256_set1_epi8(0x0F);
  const __m256i all = _mm256_set1_epi8(static_cast<char>(0xFF));
  const __m256i own = _mm256_set1_epi64x(static_cast<long long>(own_bits));
  for (std::size_t k = 0; 32 * k < size; ++k) {
    const __m256i x = Load(bytes + 32 * k);
    const __m256i low = _mm256_and_si256(x, nibble);
    const __m256i high = _mm256_and_si256(_mm256_srli_epi16(x, 4), nibble);
    const __m256i flipped =
        _mm256_xor_si256(_mm256_or_si256(_mm256_shuffle_epi8(low_reversed, low),
                                         _mm256_shuffle_epi8(high_reversed, high)),
                         all);
    const __m256i partner = _mm256_shuffle_epi8(flipped, exchange);
    const __m256i mixed =
        _mm256_or_si256(_mm256_and_si256(flipped, own), _mm256_andnot_si256(own, partner));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(bytes + 32 * k), mixed);
  }
  if (size % 2 == 1) bytes[size - 1] = odd_last;
}

QUILLBEX_PATH_TARGET std::size_t PathCompress(const uint8_t* values, Mask kept, std::size_t size,
                                              uint8_t* to) {
  std::size_t count = 0;
  for (std::size_t k = 0; 8 * k < size; ++k) {
    const auto bits = static_cast<unsigned>((kept >> (8 * k)) & 0xFF);
    const __m128i eight = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(values + 8 * k));
    const __m128i shuffle =
        _mm_loadl_epi64(reinterpret_cast<const __m128i*>(kCompressShuffles[bits].data()));
    _mm_storel_epi64(reinterpret_cast<__m128i*>(to + count), _mm_shuffle_epi8(eight, shuffle));
    count += static_cast<std::size_t>(_mm_popcnt_u32(bits));
  }
  return count;
}

QUILLBEX_PATH_TARGET std::size_t PathExpand(const uint8_t* compressed, Mask with_blank,
                                            std::size_t from, std::size_t end, uint8_t* to,
                                            std::size_t at) {
  const __m128i seven_bits = _mm_set1_epi8(0x7F);
  const __m128i blanks = _mm_set1_epi8(static_cast<char>(kBlank));
  std::size_t i = from;
  for (; i + 8 <= end; i += 8) {
    const auto bits = static_cast<unsigned>((with_blank >> i) & 0xFF);
    const __m128i eight = _mm_and_si128(
        _mm_loadl_epi64(reinterpret_cast<const __m128i*>(compressed + i)), seven_bits);
    const __m128i shuffle =
        _mm_loadu_si128(reinterpret_cast<const __m128i*>(kExpandShuffles[bits].data()));
    const __m128i expanded = _mm_shuffle_epi8(_mm_unpacklo_epi64(eight, blanks), shuffle);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(to + at), expanded);
    at += 8 + static_cast<std::size_t>(_mm_popcnt_u32(bits));
  }
  return ExpandByBytes(compressed, i, end, to, at);
}

#include "protect/short_line_steps.inc"

#undef QUILLBEX_PATH_TARGET

}  // namespace

namespace avx2 {
bool Protect(std::string_view text, std::string& line) { return ProtectInWords(text, line); }
bool Restore(std::string_view line, std::string& text) { return RestoreInWords(line, text); }
}  // namespace avx2

}  // namespace quillbex::protect::short_line

#else

namespace quillbex::protect::short_line::avx2 {
bool Protect(std::string_view, std::string&) { return false; }
bool Restore(std::string_view, std::string&) { return false; }
}  // namespace quillbex::protect::short_line::avx2

#endif
