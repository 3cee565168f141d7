#include "protect/restored_text_matcher.h"

#include <bit>
#include <cstdint>

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>
#define QUILLBEX_VECTOR_SCAN
#endif

#include "protect/codec_path.h"
#include "protect/line_order.h"
#include "protect/pair_bits.h"

namespace quillbex::protect {

namespace {

constexpr uint8_t kRunMarker = 0x80;
constexpr uint8_t kHighBit = 0x80;
constexpr char kBlank = ' ';

// Up to this length a compressed text cannot expand to a negative length (at most 128 runs of
// 255 blanks make 32640), or beyond 65,535 bytes, so only a run marker without its count byte
// makes it corrupt.
constexpr std::size_t kNeverNegative = 256;

constexpr char kCarriageReturn = '\r';
constexpr char kLineFeed = '\n';

// Where a scan of whole blocks left off: the bytes it went through, where the next line starts,
// and the verdict on the line it stopped at (kOther when it did not stop).
struct BlockScan {
  std::size_t at;
  std::size_t start;
  RestoredTextMatcher::Verdict verdict;
};

#if defined(QUILLBEX_VECTOR_SCAN)
// The scans below go 64 bytes at a time, with a bit for each LF whose byte before it is a CR,
// and have `judge` give its verdict on the line each such LF ends, in order, until one is not
// kOther (fewer, longer blocks: the loop over a block's line ends is left, mispredicted, once
// per block). The line's start is kept here, in a register, not in the caller's frame.
constexpr RestoredTextMatcher::Verdict kOther = RestoredTextMatcher::Verdict::kOther;

// Judges the lines that end at the LFs `ends` marks in the block at `at`, in order, until one
// is not kOther, `start` following them.
template <typename Judge>
__attribute__((always_inline)) inline RestoredTextMatcher::Verdict JudgeLineEnds(
    std::string_view lines, std::size_t at, uint64_t ends, std::size_t& start, const Judge& judge) {
  for (; ends != 0; ends &= ends - 1) {
    const std::size_t feed = at + static_cast<std::size_t>(std::countr_zero(ends));
    const RestoredTextMatcher::Verdict verdict = judge(lines.substr(start, feed - 1 - start));
    start = feed + 1;
    if (verdict != kOther) return verdict;
  }
  return kOther;
}

template <typename Judge>
BlockScan ScanBlocksSse2(std::string_view lines, const Judge& judge) {
  const auto byte_mask = [&](std::size_t from, char byte) {
    uint64_t mask = 0;
    for (int part = 0; part < 4; ++part) {
      const __m128i bytes =
          _mm_loadu_si128(reinterpret_cast<const __m128i*>(lines.data() + from + 16 * part));
      const auto bits =
          static_cast<uint16_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, _mm_set1_epi8(byte))));
      mask |= static_cast<uint64_t>(bits) << (16 * part);
    }
    return mask;
  };
  uint64_t carriage_return_before = 0;
  std::size_t at = 0;
  std::size_t start = 0;
  for (; at + 64 <= lines.size(); at += 64) {
    const uint64_t returns = byte_mask(at, kCarriageReturn);
    const uint64_t ends = byte_mask(at, kLineFeed) & ((returns << 1) | carriage_return_before);
    if (const auto verdict = JudgeLineEnds(lines, at, ends, start, judge); verdict != kOther) {
      return {at, start, verdict};
    }
    carriage_return_before = returns >> 63;
  }
  return {at, start, kOther};
}

// The bits of the 64 bytes `low` and `high` that equal `byte`'s.
__attribute__((target("avx2"), always_inline)) inline uint64_t EqualBits(__m256i low, __m256i high,
                                                                         __m256i byte) {
  const auto low_bits = static_cast<uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(low, byte)));
  const auto high_bits = static_cast<uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(high, byte)));
  return low_bits | (static_cast<uint64_t>(high_bits) << 32);
}

// The same with two 32-byte loads a block, each compared with both bytes.
template <typename Judge>
__attribute__((target("avx2,bmi"))) BlockScan ScanBlocksAvx2(std::string_view lines,
                                                             const Judge& judge) {
  const __m256i carriage_returns = _mm256_set1_epi8(kCarriageReturn);
  const __m256i line_feeds = _mm256_set1_epi8(kLineFeed);
  uint64_t carriage_return_before = 0;
  std::size_t at = 0;
  std::size_t start = 0;
  for (; at + 64 <= lines.size(); at += 64) {
    const __m256i low = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(lines.data() + at));
    const __m256i high =
        _mm256_loadu_si256(reinterpret_cast<const __m256i*>(lines.data() + at + 32));
    const uint64_t returns = EqualBits(low, high, carriage_returns);
    const uint64_t ends =
        EqualBits(low, high, line_feeds) & ((returns << 1) | carriage_return_before);
    if (const auto verdict = JudgeLineEnds(lines, at, ends, start, judge); verdict != kOther) {
      return {at, start, verdict};
    }
    carriage_return_before = returns >> 63;
  }
  return {at, start, kOther};
}
#endif

}  // namespace

RestoredTextMatcher::RestoredTextMatcher(std::string_view text)
    : text_(text), first_byte_(text.empty() ? -1 : static_cast<uint8_t>(text.front())) {}

// Most lines of a list are told apart from the text by two of their compressed bytes: the last,
// which is no run marker, so the line is not corrupt; and the first, which stands for one byte
// other than the text's first. Checked without a branch between them.
inline bool RestoredTextMatcher::PlainlyOther(std::string_view line) const {
  const std::size_t size = line.size();
  if (size < 3 || size > kNeverNegative) return false;
  const uint8_t last = UnscrambledByte(line, size - 2);   // compressed byte size - 1
  const uint8_t first = UnscrambledByte(line, size - 3);  // compressed byte 0
  return (last != kRunMarker) & (first != kRunMarker) & ((first & 0x7F) != first_byte_);
}

RestoredTextMatcher::Found RestoredTextMatcher::FindInLines(std::string_view lines) const {
  // A line ends at the first LF with a CR before it: every such LF, taken in order, ends the
  // line that started after the one before.
  const auto judge = [this](std::string_view line) {
    return PlainlyOther(line) ? Verdict::kOther : Check(line);
  };
  BlockScan scan{0, 0, Verdict::kOther};
#if defined(QUILLBEX_VECTOR_SCAN)
  switch (ActiveCodecPath()) {
    case CodecPath::kAvx512:
    case CodecPath::kAvx2:
      scan = ScanBlocksAvx2(lines, judge);
      break;
    case CodecPath::kSse2:
      scan = ScanBlocksSse2(lines, judge);
      break;
    case CodecPath::kPortable:
      break;
  }
  if (scan.verdict != Verdict::kOther) return {scan.verdict, scan.start};
#endif
  for (std::size_t at = scan.at; at < lines.size(); ++at) {
    if (lines[at] != kLineFeed || at == 0 || lines[at - 1] != kCarriageReturn) continue;
    const Verdict verdict = judge(lines.substr(scan.start, at - 1 - scan.start));
    scan.start = at + 1;
    if (verdict != Verdict::kOther) return {verdict, scan.start};
  }
  return {Verdict::kOther, lines.size()};
}

// Reads the compressed text byte by byte straight from the protected line (each byte from the
// one or two it depends on) and expands it against the text, stopping at the first difference.
// The corruption test comes first, so that a line that differs early is still judged whole.
RestoredTextMatcher::Verdict RestoredTextMatcher::Check(std::string_view line) const {
  const std::size_t size = line.size();
  if (size == 0) return text_.empty() ? Verdict::kMatch : Verdict::kOther;
  const auto compressed = [&](std::size_t i) {
    return UnscrambledByte(line, ReorderedPlace(i, size));
  };

  // A last 0x80 is a marker without its count when it ends an odd run of 0x80 bytes: the
  // first of the run is read as a marker (the byte before it is neither 0x80 nor a marker),
  // the next as its count, and so on.
  if (compressed(size - 1) == kRunMarker) {
    std::size_t run = 1;
    while (run < size && compressed(size - 1 - run) == kRunMarker) ++run;
    if (run % 2 == 1) return Verdict::kCorrupt;
  }

  // A longer line may expand to a negative length, which makes it corrupt, or to more than
  // 65,535 bytes, of which RestoreLine keeps as many as the length taken modulo 65,536: its
  // length is summed first, as ExpandedLength sums it, and then only that many bytes count.
  const std::size_t length = text_.size();
  const bool whole = size <= kNeverNegative;
  if (!whole) {
    uint16_t total = 0;
    for (std::size_t i = 0; i < size; ++i) {
      const uint8_t byte = compressed(i);
      const int bytes = byte < kRunMarker   ? 1
                        : byte > kRunMarker ? 2
                                            : static_cast<uint8_t>(compressed(++i) - kRunMarker);
      total = static_cast<uint16_t>(total + bytes);
    }
    if (static_cast<int16_t>(total) < 0) return Verdict::kCorrupt;
    if (total != length) return Verdict::kOther;
  }

  std::size_t out = 0;
  // Whether the next expanded byte is the text's next; past the text's end, a whole line has
  // too many bytes, and a longer one (whose length matched) has the rest cut off.
  enum class Next { kSame, kDiffers, kPastEnd };
  const auto next = [&](char byte) {
    if (out == length) return Next::kPastEnd;
    return text_[out++] == byte ? Next::kSame : Next::kDiffers;
  };
  const Verdict past_end = whole ? Verdict::kOther : Verdict::kMatch;
  for (std::size_t i = 0; i < size; ++i) {
    const uint8_t byte = compressed(i);
    Next first = Next::kSame;
    Next second = Next::kSame;
    if (byte < kRunMarker) {
      first = next(static_cast<char>(byte));
    } else if (byte > kRunMarker) {
      first = next(static_cast<char>(byte - kHighBit));
      if (first == Next::kSame) second = next(kBlank);
    } else {
      // Not the last byte: that case was corrupt above.
      const auto blanks = static_cast<uint8_t>(compressed(++i) - kRunMarker);
      for (int n = 0; n < blanks && first == Next::kSame; ++n) first = next(kBlank);
    }
    for (const Next step : {first, second}) {
      if (step == Next::kDiffers) return Verdict::kOther;
      if (step == Next::kPastEnd) return past_end;
    }
  }
  return out == length ? Verdict::kMatch : Verdict::kOther;
}

}  // namespace quillbex::protect
