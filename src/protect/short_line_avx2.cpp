// The AVX2 path: the line in two 32-byte registers from the first step to the last, but for
// the one trip through memory that dropping (or putting in) bytes takes. The processor stalls
// whenever a load needs bytes from more than one earlier store, so the line is read and
// written with masked moves of whole 4-byte groups, and reordered while it is read back.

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
// The steps, inlined into Protect and Restore: called apart, each would pass its registers
// through memory.
#define QUILLBEX_STEP __attribute__((target("avx2,ssse3,bmi,popcnt"), always_inline)) inline

// 64 bytes in two registers.
struct Line {
  __m256i low;
  __m256i high;
};

QUILLBEX_STEP __m256i Broadcast(uint8_t byte) { return _mm256_set1_epi8(static_cast<char>(byte)); }

QUILLBEX_STEP __m256i Places(int first) {
  return _mm256_add_epi8(
      _mm256_setr_epi8(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21,
                       22, 23, 24, 25, 26, 27, 28, 29, 30, 31),
      Broadcast(static_cast<uint8_t>(first)));
}

// Lanes (4-byte groups) first ... first + 7 that lie wholly below `count` bytes.
QUILLBEX_STEP __m256i WholeGroups(std::size_t count, int first) {
  const __m256i groups =
      _mm256_add_epi32(_mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7), _mm256_set1_epi32(first));
  return _mm256_cmpgt_epi32(_mm256_set1_epi32(static_cast<int>(count / 4)), groups);
}

// The 32 bytes of `x` moved down by `places` (0 to 32), zeros coming in from above: whole
// 4-byte groups by a permutation, the rest by shifts within each group and its neighbour's.
QUILLBEX_STEP __m256i ShiftedDown(__m256i x, std::size_t places) {
  const auto groups = static_cast<int>(places / 4);
  const auto bits = static_cast<int>(places % 4) * 8;
  const __m256i index =
      _mm256_add_epi32(_mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7), _mm256_set1_epi32(groups));
  const __m256i next = _mm256_add_epi32(index, _mm256_set1_epi32(1));
  const __m256i eight = _mm256_set1_epi32(8);
  // Groups from beyond the top are zero.
  const __m256i own =
      _mm256_and_si256(_mm256_permutevar8x32_epi32(x, index), _mm256_cmpgt_epi32(eight, index));
  const __m256i above =
      _mm256_and_si256(_mm256_permutevar8x32_epi32(x, next), _mm256_cmpgt_epi32(eight, next));
  return _mm256_or_si256(_mm256_srlv_epi32(own, _mm256_set1_epi32(bits)),
                         _mm256_sllv_epi32(above, _mm256_set1_epi32(32 - bits)));
}

// The first `size` bytes (up to 64) from `bytes`, the rest zero; reads nothing past them.
QUILLBEX_STEP Line LoadFirst(const uint8_t* bytes, std::size_t size) {
  if (size >= 32) {
    // Plain loads, the second ending where the bytes end, moved down into place: a masked load
    // costs several times as much on some processors.
    const __m256i last = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(bytes + size - 32));
    return Line{_mm256_loadu_si256(reinterpret_cast<const __m256i*>(bytes)),
                ShiftedDown(last, 64 - size)};
  }
  const auto* groups = reinterpret_cast<const int*>(bytes);
  Line line{_mm256_maskload_epi32(groups, WholeGroups(size, 0)),
            _mm256_maskload_epi32(groups + 8, WholeGroups(size, 8))};
  if (const std::size_t tail = size % 4; tail != 0) {
    const std::size_t at = size - tail;
    uint32_t last = bytes[at];
    if (tail > 1) last |= uint32_t{bytes[at + 1]} << 8;
    if (tail > 2) last |= uint32_t{bytes[at + 2]} << 16;
    const int group = static_cast<int>(at / 4);
    const __m256i value = _mm256_set1_epi32(static_cast<int>(last));
    const __m256i index = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
    if (group < 8) {
      line.low =
          _mm256_blendv_epi8(line.low, value, _mm256_cmpeq_epi32(index, _mm256_set1_epi32(group)));
    } else {
      line.high = _mm256_blendv_epi8(line.high, value,
                                     _mm256_cmpeq_epi32(index, _mm256_set1_epi32(group - 8)));
    }
  }
  return line;
}

// Writes the first `size` bytes (up to 64) of `line` to `bytes`, and nothing past them: the
// bytes straight from the registers, in pieces of 32, 16, 8, 4, 2 and 1 as `size` has them
// (masked stores would do it in two, but some processors take many cycles over each).
QUILLBEX_STEP void StoreFirst(uint8_t* bytes, const Line& line, std::size_t size) {
  __m256i rest = line.low;
  if (size >= 32) {
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(bytes), rest);
    bytes += 32;
    size -= 32;
    rest = line.high;
    if (size == 32) {
      _mm256_storeu_si256(reinterpret_cast<__m256i*>(bytes), rest);
      return;
    }
  }
  if (size & 16) {
    _mm_storeu_si128(reinterpret_cast<__m128i*>(bytes), _mm256_castsi256_si128(rest));
    bytes += 16;
    rest = _mm256_permute2x128_si256(rest, rest, 0x81);
  }
  __m128i piece = _mm256_castsi256_si128(rest);
  if (size & 8) {
    _mm_storel_epi64(reinterpret_cast<__m128i*>(bytes), piece);
    bytes += 8;
    piece = _mm_srli_si128(piece, 8);
  }
  auto word = static_cast<uint32_t>(_mm_cvtsi128_si32(piece));
  if (size & 4) {
    std::memcpy(bytes, &word, 4);
    bytes += 4;
    word = static_cast<uint32_t>(_mm_cvtsi128_si32(_mm_srli_si128(piece, 4)));
  }
  if (size & 2) {
    const auto two = static_cast<uint16_t>(word);
    std::memcpy(bytes, &two, 2);
    bytes += 2;
    word >>= 16;
  }
  if (size & 1) *bytes = static_cast<uint8_t>(word);
}

QUILLBEX_STEP Mask Equal(const Line& line, uint8_t byte) {
  const __m256i wanted = Broadcast(byte);
  const auto low = static_cast<uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(line.low, wanted)));
  const auto high =
      static_cast<uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(line.high, wanted)));
  return low | (Mask{high} << 32);
}

QUILLBEX_STEP Mask High(const Line& line) {
  const auto low = static_cast<uint32_t>(_mm256_movemask_epi8(line.low));
  const auto high = static_cast<uint32_t>(_mm256_movemask_epi8(line.high));
  return low | (Mask{high} << 32);
}

// 0xFF in the bytes whose bits are set in `bits`, 0 elsewhere.
QUILLBEX_STEP __m256i BytesOf(uint32_t bits) {
  const __m256i spread =
      _mm256_shuffle_epi8(_mm256_set1_epi32(static_cast<int>(bits)),
                          _mm256_setr_epi8(0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 1, 1, 1, 2, 2, 2,
                                           2, 2, 2, 2, 2, 3, 3, 3, 3, 3, 3, 3, 3));
  const __m256i bit = _mm256_set1_epi64x(static_cast<long long>(0x8040201008040201));
  return _mm256_cmpeq_epi8(_mm256_and_si256(spread, bit), bit);
}

// Puts `byte` at place `place` (0 ... 63).
QUILLBEX_STEP void Put(Line& line, std::size_t place, uint8_t byte) {
  const __m256i at = Broadcast(static_cast<uint8_t>(place));
  line.low = _mm256_blendv_epi8(line.low, Broadcast(byte), _mm256_cmpeq_epi8(Places(0), at));
  line.high = _mm256_blendv_epi8(line.high, Broadcast(byte), _mm256_cmpeq_epi8(Places(32), at));
}

// The pair step and the complement step on the first `size` bytes, as
// PairThenComplementWord: each nibble reversed by table, the partner brought by a shuffle.
QUILLBEX_STEP __m256i PairThenComplement(__m256i x, __m256i own) {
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
  const __m256i nibble = Broadcast(0x0F);
  const __m256i low = _mm256_and_si256(x, nibble);
  const __m256i high = _mm256_and_si256(_mm256_srli_epi16(x, 4), nibble);
  const __m256i flipped =
      _mm256_xor_si256(_mm256_or_si256(_mm256_shuffle_epi8(low_reversed, low),
                                       _mm256_shuffle_epi8(high_reversed, high)),
                       Broadcast(0xFF));
  const __m256i partner = _mm256_shuffle_epi8(flipped, exchange);
  return _mm256_or_si256(_mm256_and_si256(flipped, own), _mm256_andnot_si256(own, partner));
}

QUILLBEX_STEP void PairThenComplement(Line& line, std::size_t size, uint8_t own_bits) {
  if (size == 0) return;
  const __m256i own = Broadcast(own_bits);
  // A last odd byte has no partner: its two halves are both its own.
  __m256i own_low = own;
  __m256i own_high = own;
  if (size % 2 == 1) {
    const __m256i last = Broadcast(static_cast<uint8_t>(size - 1));
    own_low = _mm256_or_si256(own, _mm256_cmpeq_epi8(Places(0), last));
    own_high = _mm256_or_si256(own, _mm256_cmpeq_epi8(Places(32), last));
  }
  line.low = PairThenComplement(line.low, own_low);
  line.high = PairThenComplement(line.high, own_high);
}

// The 32 bytes of `x` in the opposite order.
QUILLBEX_STEP __m256i Reversed(__m256i x) {
  const __m256i within_halves =
      _mm256_setr_epi8(15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0, 15, 14, 13, 12, 11, 10,
                       9, 8, 7, 6, 5, 4, 3, 2, 1, 0);
  return _mm256_permute4x64_epi64(_mm256_shuffle_epi8(x, within_halves), 0x4E);
}

// The reordering of line_order.h (byte i to place size - 3 - i, the last two wrapped round),
// read back from `bytes` (with 64 bytes of room before them): two loads, each reversed.
QUILLBEX_STEP Line ReorderedFrom(const uint8_t* bytes, std::size_t size) {
  if (size < 2) {
    Line line{_mm256_setzero_si256(), _mm256_setzero_si256()};
    if (size == 1) Put(line, 0, bytes[0]);
    return line;
  }
  const auto* end = reinterpret_cast<const __m256i*>(bytes + size - 2);
  Line line{Reversed(_mm256_loadu_si256(end - 1)), Reversed(_mm256_loadu_si256(end - 2))};
  Put(line, size - 2, bytes[size - 1]);
  Put(line, size - 1, bytes[size - 2]);
  return line;
}

// The 4-byte groups of `line` that `index` names, 0 ... 15; from 16 on, zero.
QUILLBEX_STEP __m256i GroupsOf(const Line& line, __m256i index) {
  const __m256i picked = _mm256_blendv_epi8(_mm256_permutevar8x32_epi32(line.low, index),
                                            _mm256_permutevar8x32_epi32(line.high, index),
                                            _mm256_cmpgt_epi32(index, _mm256_set1_epi32(7)));
  return _mm256_and_si256(picked, _mm256_cmpgt_epi32(_mm256_set1_epi32(16), index));
}

// The 64 bytes of `line` moved down by `places` (0 to 64), zeros coming in from above, without
// a trip through memory: as ShiftedDown, over both registers.
QUILLBEX_STEP Line LineShiftedDown(const Line& line, std::size_t places) {
  const __m256i bits = _mm256_set1_epi32(static_cast<int>(places % 4) * 8);
  const __m256i rest = _mm256_sub_epi32(_mm256_set1_epi32(32), bits);
  const __m256i index = _mm256_add_epi32(_mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7),
                                         _mm256_set1_epi32(static_cast<int>(places / 4)));
  const __m256i one = _mm256_set1_epi32(1);
  const __m256i eight = _mm256_set1_epi32(8);
  const __m256i high_index = _mm256_add_epi32(index, eight);
  return Line{
      _mm256_or_si256(_mm256_srlv_epi32(GroupsOf(line, index), bits),
                      _mm256_sllv_epi32(GroupsOf(line, _mm256_add_epi32(index, one)), rest)),
      _mm256_or_si256(_mm256_srlv_epi32(GroupsOf(line, high_index), bits),
                      _mm256_sllv_epi32(GroupsOf(line, _mm256_add_epi32(high_index, one)), rest))};
}

// The reordering of line_order.h on a line in registers: the line reversed (byte i at place
// 63 - i) and moved down so that byte i lands at size - 3 - i; then the last two, wrapped
// round, taken from the protected line itself, which the unscrambling has not touched.
QUILLBEX_STEP Line ReorderedUnscrambled(const Line& unscrambled, std::string_view line) {
  const std::size_t size = line.size();
  if (size < 2) return unscrambled;
  Line reordered =
      LineShiftedDown(Line{Reversed(unscrambled.high), Reversed(unscrambled.low)}, 66 - size);
  Put(reordered, size - 2, UnscrambledByte(line, size - 1));
  Put(reordered, size - 1, UnscrambledByte(line, size - 2));
  return reordered;
}

// The marked bytes of `eight` (its low 8) at `to`, in order: 8 bytes written.
QUILLBEX_STEP std::size_t Compress8(__m128i bytes, int from, unsigned bits, uint8_t* to) {
  const __m128i shuffle = _mm_add_epi8(
      _mm_loadl_epi64(reinterpret_cast<const __m128i*>(kCompressShuffles[bits].data())),
      _mm_set1_epi8(static_cast<char>(from)));
  _mm_storel_epi64(reinterpret_cast<__m128i*>(to), _mm_shuffle_epi8(bytes, shuffle));
  return static_cast<std::size_t>(_mm_popcnt_u32(bits));
}

QUILLBEX_STEP std::size_t Compress(const Line& line, Mask kept, std::size_t size, uint8_t* to) {
  const __m128i quarters[4] = {
      _mm256_castsi256_si128(line.low), _mm256_extracti128_si256(line.low, 1),
      _mm256_castsi256_si128(line.high), _mm256_extracti128_si256(line.high, 1)};
  std::size_t count = 0;
  for (std::size_t k = 0; 8 * k < size; ++k) {
    const auto bits = static_cast<unsigned>((kept >> (8 * k)) & 0xFF);
    count += Compress8(quarters[k / 2], k % 2 == 0 ? 0 : 8, bits, to + count);
  }
  return count;
}

// Expands the compressed bytes from ... end (none a run marker or its count) at `to` + `at`, 8
// at a time, as ExpandByWords; returns the new end. Writes up to 16 bytes past it.
QUILLBEX_STEP std::size_t Expand(const uint8_t* compressed, Mask with_blank, std::size_t from,
                                 std::size_t end, uint8_t* to, std::size_t at) {
  const __m128i blanks = _mm_set1_epi8(static_cast<char>(kBlank));
  const __m128i seven_bits = _mm_set1_epi8(0x7F);
  for (std::size_t i = from; i < end; i += 8) {
    // A last piece of fewer than 8 bytes is written whole all the same; what lies past `end`
    // is written over next or cut off.
    const std::size_t taken = end - i < 8 ? end - i : 8;
    const auto bits = static_cast<unsigned>((with_blank >> i) & 0xFF & ((1u << taken) - 1));
    const __m128i eight = _mm_and_si128(
        _mm_loadl_epi64(reinterpret_cast<const __m128i*>(compressed + i)), seven_bits);
    const __m128i shuffle =
        _mm_loadu_si128(reinterpret_cast<const __m128i*>(kExpandShuffles[bits].data()));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(to + at),
                     _mm_shuffle_epi8(_mm_unpacklo_epi64(eight, blanks), shuffle));
    at += taken + static_cast<std::size_t>(_mm_popcnt_u32(bits));
  }
  return at;
}

QUILLBEX_PATH_TARGET bool Protect(std::string_view text, std::string& line) {
  const std::size_t size = text.size();
  if (size > kMaxShort) return false;
  Line values = LoadFirst(reinterpret_cast<const uint8_t*>(text.data()), size);

  // What stays of the text, and as what (as in short_line_steps.inc).
  const Mask in_text = FirstBytes(size);
  const Mask blanks = Equal(values, kBlank) & in_text;
  const Mask starts = blanks & ~(blanks << 1);
  const Mask two_or_more = starts & (blanks >> 1);
  const Mask long_runs = two_or_more & (blanks >> 2);
  const Mask high_bit = (blanks >> 1) & ~(blanks >> 2);
  const Mask kept = (~blanks & in_text) | (starts & ~(blanks >> 1) & 1) |
                    (two_or_more & ~long_runs) | long_runs | (long_runs << 1);
  const __m256i high = Broadcast(kHighBit);
  values.low =
      _mm256_or_si256(values.low, _mm256_and_si256(BytesOf(static_cast<uint32_t>(high_bit)), high));
  values.high = _mm256_or_si256(
      values.high, _mm256_and_si256(BytesOf(static_cast<uint32_t>(high_bit >> 32)), high));
  for (Mask runs = long_runs; runs != 0; runs &= runs - 1) {
    const auto start = static_cast<std::size_t>(_tzcnt_u64(runs));
    const auto length = static_cast<unsigned>(_tzcnt_u64(~(blanks >> start)));
    Put(values, start, kRunMarker);
    Put(values, start + 1, static_cast<uint8_t>(kRunMarker | length));
  }

  // The reordering reads up to 64 bytes before the compressed ones (never kept): those are set,
  // the rest is written by the compression before it is read.
  Padded compressed;
  _mm256_store_si256(reinterpret_cast<__m256i*>(compressed.before), _mm256_setzero_si256());
  _mm256_store_si256(reinterpret_cast<__m256i*>(compressed.before + 32), _mm256_setzero_si256());
  const std::size_t length = Compress(values, kept, size, compressed.at);
  Line protected_form = ReorderedFrom(compressed.at, length);
  PairThenComplement(protected_form, length, 0xAA);
  line.resize(length);
  StoreFirst(reinterpret_cast<uint8_t*>(line.data()), protected_form, length);
  return true;
}

QUILLBEX_PATH_TARGET bool Restore(std::string_view line, std::string& text) {
  const std::size_t size = line.size();
  if (size > kMaxShort) return false;
  Line unscrambled = LoadFirst(reinterpret_cast<const uint8_t*>(line.data()), size);
  PairThenComplement(unscrambled, size, 0x55);
  const Line compressed = ReorderedUnscrambled(unscrambled, line);

  // Run markers, each with the count byte after it; a marker without one is corrupt, which the
  // general code reports.
  const Mask in_line = FirstBytes(size);
  Mask markers = 0;
  for (Mask rest = Equal(compressed, kRunMarker) & in_line; rest != 0;) {
    const auto marker = static_cast<std::size_t>(_tzcnt_u64(rest));
    if (marker + 1 >= size) return false;
    markers |= Mask{1} << marker;
    rest &= ~FirstBytes(marker + 2);
  }
  const Mask plain = in_line & ~markers & ~(markers << 1);
  const Mask with_blank = High(compressed) & plain;
  Padded bytes;
  _mm256_store_si256(reinterpret_cast<__m256i*>(bytes.at), compressed.low);
  _mm256_store_si256(reinterpret_cast<__m256i*>(bytes.at + 32), compressed.high);
  std::size_t length = static_cast<std::size_t>(_mm_popcnt_u64(plain) + _mm_popcnt_u64(with_blank));
  for (Mask rest = markers; rest != 0; rest &= rest - 1) {
    length += static_cast<uint8_t>(bytes.at[_tzcnt_u64(rest) + 1] - kRunMarker);
  }
  if (length > kMaxExpanded) return false;

  // Expanded straight into `text`, with room for the pieces written whole past its end.
  text.resize(length + 16);
  auto* expanded = reinterpret_cast<uint8_t*>(text.data());
  std::size_t at = 0;
  std::size_t from = 0;
  for (Mask rest = markers; rest != 0; rest &= rest - 1) {
    const auto marker = static_cast<std::size_t>(_tzcnt_u64(rest));
    at = Expand(bytes.at, with_blank, from, marker, expanded, at);
    const auto run = static_cast<uint8_t>(bytes.at[marker + 1] - kRunMarker);
    std::memset(expanded + at, kBlank, run);
    at += run;
    from = marker + 2;
  }
  Expand(bytes.at, with_blank, from, size, expanded, at);
  text.resize(length);
  return true;
}

#undef QUILLBEX_STEP
#undef QUILLBEX_PATH_TARGET

}  // namespace

namespace avx2 {
bool Protect(std::string_view text, std::string& line) { return short_line::Protect(text, line); }
bool Restore(std::string_view line, std::string& text) { return short_line::Restore(line, text); }
}  // namespace avx2

}  // namespace quillbex::protect::short_line

#else

namespace quillbex::protect::short_line::avx2 {
bool Protect(std::string_view, std::string&) { return false; }
bool Restore(std::string_view, std::string&) { return false; }
}  // namespace quillbex::protect::short_line::avx2

#endif
