// The AVX-512 path (VBMI2 and GFNI): the whole line in one 64-byte register.

#include "protect/short_line_codec.h"

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define QUILLBEX_VECTOR_CODEC 1
#include <immintrin.h>
#endif

#ifdef QUILLBEX_VECTOR_CODEC

// GCC 12 takes the undefined vectors inside its own AVX-512 intrinsics for uninitialised ones.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wuninitialized"
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif

#include <bit>
#include <cstdint>

#include "protect/pair_bits.h"

// The whole line sits in one 64-byte register: masked loads and stores touch only its bytes,
// byte compress and expand instructions drop and insert bytes, and a byte permutation makes
// the reordering. Bit i of a Mask stands for byte i of the line.
#define QUILLBEX_VECTOR_TARGET \
  __attribute__((target("avx512f,avx512bw,avx512vbmi,avx512vbmi2,gfni,bmi,bmi2,popcnt")))

namespace quillbex::protect {

namespace {

using Mask = uint64_t;

constexpr std::size_t kMaxShort = 64;
constexpr std::size_t kMinShort = 3;  // below, the reordering has no two last places to wrap
constexpr std::size_t kMaxExpanded = 64;
constexpr uint8_t kBlank = 0x20;
constexpr uint8_t kRunMarker = 0x80;
constexpr uint8_t kHighBit = 0x80;
constexpr Mask kEvenBits = 0x5555555555555555;
constexpr Mask kOddBits = 0xAAAAAAAAAAAAAAAA;

Mask FirstBytes(std::size_t count) { return count >= 64 ? ~Mask{0} : (Mask{1} << count) - 1; }

QUILLBEX_VECTOR_TARGET __m512i Bytes(uint8_t byte) {
  return _mm512_set1_epi8(static_cast<char>(byte));
}

QUILLBEX_VECTOR_TARGET __m512i Places() {
  alignas(64) static constexpr uint8_t kPlaces[64] = {
      0,  1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21,
      22, 23, 24, 25, 26, 27, 28, 29, 30, 31, 32, 33, 34, 35, 36, 37, 38, 39, 40, 41, 42, 43,
      44, 45, 46, 47, 48, 49, 50, 51, 52, 53, 54, 55, 56, 57, 58, 59, 60, 61, 62, 63};
  return _mm512_load_si512(kPlaces);
}

// The pair step and the complement step over the first `size` bytes. Complementing commutes
// with the mix, so each byte is reversed and complemented first; `own_bits` (0xAA or 0x55) then
// picks which of its bits come from itself, the rest from the other byte of its pair: 0xAA is
// Scramble's rule; 0x55 gives Unscramble, final exchange of the pair's bytes included. A last
// odd byte is only reversed and complemented.
QUILLBEX_VECTOR_TARGET __m512i PairThenComplement(__m512i bytes, std::size_t size,
                                                  uint8_t own_bits) {
  // Bit reversal and complement in one affine transform over GF(2): row i of the matrix picks
  // bit 7 - i, and the constant 0xFF complements.
  constexpr long long kReverseBits = 0x8040201008040201;
  const __m512i flipped =
      _mm512_gf2p8affine_epi64_epi8(bytes, _mm512_set1_epi64(kReverseBits), 0xFF);
  const __m512i exchange =
      _mm512_broadcast_i32x4(_mm_setr_epi8(1, 0, 3, 2, 5, 4, 7, 6, 9, 8, 11, 10, 13, 12, 15, 14));
  const __m512i partner = _mm512_shuffle_epi8(flipped, exchange);
  constexpr int kFirstIfSetElseSecond = 0xCA;  // a ? b : c, bit by bit
  const __m512i mixed =
      _mm512_ternarylogic_epi32(Bytes(own_bits), flipped, partner, kFirstIfSetElseSecond);
  if (size % 2 == 0) return mixed;
  return _mm512_mask_mov_epi8(mixed, Mask{1} << (size - 1), flipped);
}

// The reordering of line_order.h, the same both ways: byte i goes to place size - 3 - i, and
// the last two, wrapped round, to 2 * size - 3 - i.
QUILLBEX_VECTOR_TARGET __m512i Reorder(__m512i bytes, std::size_t size) {
  const __m512i places = Places();
  const __m512i unwrapped = _mm512_sub_epi8(Bytes(static_cast<uint8_t>(size - 3)), places);
  const Mask wrapped = _mm512_cmpgt_epu8_mask(places, Bytes(static_cast<uint8_t>(size - 3)));
  const __m512i from =
      _mm512_mask_add_epi8(unwrapped, wrapped, unwrapped, Bytes(static_cast<uint8_t>(size)));
  return _mm512_permutexvar_epi8(from, bytes);
}

QUILLBEX_VECTOR_TARGET bool ProtectInRegister(std::string_view text, std::string& line) {
  const std::size_t size = text.size();
  const Mask in_text = FirstBytes(size);
  const __m512i bytes = _mm512_maskz_loadu_epi8(in_text, text.data());

  // What stays of the text, and as what: every non-blank byte, with its high bit set when a
  // single blank follows; the first blank of a run of two as 0xA0 (a blank with its high bit
  // set); a single blank only at the very start; a longer run as a marker and its count.
  const Mask blanks = _mm512_cmpeq_epi8_mask(bytes, Bytes(kBlank)) & in_text;
  const Mask starts = blanks & ~(blanks << 1);
  const Mask two_or_more = starts & (blanks >> 1);
  const Mask long_runs = two_or_more & (blanks >> 2);
  const Mask high_bit = (blanks >> 1) & ~(blanks >> 2);
  const Mask kept = (~blanks & in_text) | (starts & ~(blanks >> 1) & 1) |
                    (two_or_more & ~long_runs) | long_runs | (long_runs << 1);
  __m512i values = _mm512_mask_mov_epi8(bytes, high_bit, _mm512_or_si512(bytes, Bytes(kHighBit)));
  for (Mask runs = long_runs; runs != 0; runs &= runs - 1) {
    const int start = std::countr_zero(runs);
    const int length = std::countr_one(blanks >> start);
    values = _mm512_mask_mov_epi8(values, Mask{1} << start, Bytes(kRunMarker));
    values = _mm512_mask_mov_epi8(values, Mask{2} << start,
                                  Bytes(static_cast<uint8_t>(kRunMarker | length)));
  }
  const __m512i compressed = _mm512_maskz_compress_epi8(kept, values);
  const auto length = static_cast<std::size_t>(std::popcount(kept));
  if (length < kMinShort) return false;

  const __m512i protected_form = PairThenComplement(Reorder(compressed, length), length, 0xAA);
  line.resize(length);
  _mm512_mask_storeu_epi8(line.data(), FirstBytes(length), protected_form);
  return true;
}

QUILLBEX_VECTOR_TARGET bool RestoreInRegister(std::string_view line, std::string& text) {
  const std::size_t size = line.size();
  const Mask in_line = FirstBytes(size);
  const __m512i compressed =
      Reorder(PairThenComplement(_mm512_maskz_loadu_epi8(in_line, line.data()), size, 0x55), size);

  // Run markers, each with the count byte after it; a marker without one is corrupt, which the
  // general code reports.
  Mask markers = 0;
  for (Mask rest = _mm512_cmpeq_epi8_mask(compressed, Bytes(kRunMarker)) & in_line; rest != 0;) {
    const int marker = std::countr_zero(rest);
    if (static_cast<std::size_t>(marker) + 1 >= size) return false;
    markers |= Mask{1} << marker;
    rest &= ~FirstBytes(static_cast<std::size_t>(marker) + 2);
  }
  if (std::popcount(markers) > 8) return false;  // their run lengths fit one word below
  const Mask plain = in_line & ~markers & ~(markers << 1);
  const Mask with_blank = _mm512_movepi8_mask(compressed) & plain;

  // Where the plain bytes land when expanded (bit k of `places` set when place k holds one of
  // them, else a blank), for an expansion of at most 64 bytes. Each compressed byte has two
  // bits, for its own place and its blank's, one word per half of the line; squeezed
  // together, the filled ones give a 1 where a byte lands and a 0 for its blank.
  const Mask filled_low = _pdep_u64(plain, kEvenBits) | _pdep_u64(with_blank, kOddBits);
  const Mask filled_high =
      _pdep_u64(plain >> 32, kEvenBits) | _pdep_u64(with_blank >> 32, kOddBits);
  const auto low_count = static_cast<std::size_t>(std::popcount(filled_low));
  const auto high_count = static_cast<std::size_t>(std::popcount(filled_high));
  std::size_t length = low_count + high_count;
  if (length > kMaxExpanded) return false;
  Mask places = _pext_u64(kEvenBits, filled_low);
  if (high_count != 0) places |= _pext_u64(kEvenBits, filled_high) << low_count;

  // Each run's blanks go in where its marker stands among the places filled before it.
  auto run_lengths = static_cast<uint64_t>(_mm_cvtsi128_si64(_mm512_castsi512_si128(
      _mm512_maskz_compress_epi8(markers << 1, _mm512_sub_epi8(compressed, Bytes(kRunMarker))))));
  for (Mask rest = markers; rest != 0; rest &= rest - 1, run_lengths >>= 8) {
    const auto marker = static_cast<std::size_t>(std::countr_zero(rest));
    const auto blanks = static_cast<std::size_t>(run_lengths & 0xFF);
    if (length + blanks > kMaxExpanded) return false;
    const std::size_t filled_before =
        marker < 32 ? static_cast<std::size_t>(std::popcount(filled_low & FirstBytes(2 * marker)))
                    : low_count + static_cast<std::size_t>(
                                      std::popcount(filled_high & FirstBytes(2 * (marker - 32))));
    // The blanks of earlier runs stand before it too.
    const Mask before = FirstBytes(filled_before + (length - low_count - high_count));
    places = (places & before) | (blanks < 64 ? (places & ~before) << blanks : 0);
    length += blanks;
  }

  const __m512i plain_bytes =
      _mm512_maskz_compress_epi8(plain, _mm512_and_si512(compressed, Bytes(0x7F)));
  const __m512i expanded = _mm512_mask_expand_epi8(Bytes(kBlank), places, plain_bytes);
  text.resize(length);
  _mm512_mask_storeu_epi8(text.data(), FirstBytes(length), expanded);
  return true;
}

bool Fits(std::size_t size) { return size >= kMinShort && size <= kMaxShort; }

}  // namespace

namespace short_line::avx512 {

bool Protect(std::string_view text, std::string& line) {
  return Fits(text.size()) && ProtectInRegister(text, line);
}

bool Restore(std::string_view line, std::string& text) {
  return Fits(line.size()) && RestoreInRegister(line, text);
}

}  // namespace short_line::avx512

}  // namespace quillbex::protect

#else

namespace quillbex::protect::short_line::avx512 {

bool Protect(std::string_view, std::string&) { return false; }
bool Restore(std::string_view, std::string&) { return false; }

}  // namespace quillbex::protect::short_line::avx512

#endif
