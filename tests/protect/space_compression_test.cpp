/*
 * Pins down the compressed form of blanks byte by byte, then its expansion. Ordinary texts go
 * through a table that compresses, measures and expands back. Separate tests hold the texts that
 * do not survive the round trip, the malformed forms, and lengths too large for the 16-bit result.
 * Compressed and Expanded wrap the calls in the order they need: compress, then cut to the
 * returned length; measure, then expand into a buffer of that size.
 */
#include "protect/space_compression.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "protect/byte_span.h"

namespace quillbex::protect {
namespace {

using Bytes = std::vector<uint8_t>;

Bytes FromText(const std::string& text) { return Bytes(text.begin(), text.end()); }

// Works on its own copy: CompressBlanks overwrites the text and returns how many leading bytes now
// count, so the rest is cut off.
Bytes Compressed(Bytes text) {
  const int16_t length = CompressBlanks(text);
  EXPECT_GE(length, 0);
  EXPECT_LE(static_cast<std::size_t>(length), text.size());
  text.resize(static_cast<std::size_t>(length));
  return text;
}

// The buffer must have exactly the measured length before ExpandBlanks runs. A negative length
// means the form cannot be expanded, so only well-formed input belongs here.
Bytes Expanded(const Bytes& compressed) {
  const int16_t length = ExpandedLength(compressed);
  EXPECT_GE(length, 0);
  Bytes buffer(static_cast<std::size_t>(length), 0x20);
  ExpandBlanks(compressed, buffer);
  return buffer;
}

struct CompressionCase {
  std::string name;
  Bytes text;
  Bytes compressed;
};

void PrintTo(const CompressionCase& value, std::ostream* out) { *out << value.name; }

class CompressionTable : public testing::TestWithParam<CompressionCase> {};

// Only texts that come back unchanged fit this table; lossy ones, such as a run of 128 blanks,
// have tests of their own.
TEST_P(CompressionTable, CompressesAndExpandsBack) {
  const CompressionCase& example = GetParam();
  const Bytes compressed = Compressed(example.text);
  EXPECT_EQ(compressed, example.compressed);
  EXPECT_EQ(ExpandedLength(compressed), static_cast<int16_t>(example.text.size()));
  EXPECT_EQ(Expanded(compressed), example.text);
}

Bytes BlankRun(char before, std::size_t blanks, char after) {
  Bytes text{static_cast<uint8_t>(before)};
  text.insert(text.end(), blanks, 0x20);
  text.push_back(static_cast<uint8_t>(after));
  return text;
}

// A byte followed by one blank takes the high bit and absorbs the blank: N, 0x4E, becomes 0xCE.
// Two blanks are the same rule applied to a blank, giving 0xA0. From three on, a run is the marker
// 0x80 and a count byte with its high bit set, so six blanks give 0x80 0x86 and 127 give 0x80
// 0xFF.
INSTANTIATE_TEST_SUITE_P(
    Examples, CompressionTable,
    testing::Values(
        CompressionCase{"Empty", {}, {}}, CompressionCase{"OneBlank", {0x20}, {0x20}},
        CompressionCase{"TwoBlanks", {0x20, 0x20}, {0xA0}},
        CompressionCase{"ThreeBlanks", {0x20, 0x20, 0x20}, {0x80, 0x83}},
        CompressionCase{
            "BlankLettersBetweenBlanks", {0x20, 0x61, 0x20, 0x62, 0x20}, {0x20, 0xE1, 0xE2}},
        CompressionCase{"SingleBlankInside", {0x61, 0x20, 0x62}, {0xE1, 0x62}},
        CompressionCase{"SingleBlankAtEnd", {0x61, 0x20}, {0xE1}},
        CompressionCase{"TwoBlanksInside", {0x41, 0x20, 0x20, 0x42}, {0x41, 0xA0, 0x42}},
        CompressionCase{
            "ThreeBlanksInside", {0x41, 0x20, 0x20, 0x20, 0x42}, {0x41, 0x80, 0x83, 0x42}},
        CompressionCase{"JohnSmith",
                        FromText("JOHN SMITH"),
                        {0x4A, 0x4F, 0x48, 0xCE, 0x53, 0x4D, 0x49, 0x54, 0x48}},
        CompressionCase{"SixLeadingBlanks", FromText("      X"), {0x80, 0x86, 0x58}},
        CompressionCase{"RunOf127", BlankRun('A', 127, 'B'), {0x41, 0x80, 0xFF, 0x42}}),
    [](const auto& case_info) { return case_info.param.name; });

// The count byte has room for seven bits beside its high bit. 128 is 0x80 already, which reads
// back as a count of zero, so the whole run is lost.
TEST(CompressBlanks, RunOf128CountsNoBlanks) {
  const Bytes compressed = Compressed(BlankRun('A', 128, 'B'));
  EXPECT_EQ(compressed, (Bytes{0x41, 0x80, 0x80, 0x42}));
  EXPECT_EQ(Expanded(compressed), FromText("AB"));
}

TEST(CompressBlanks, LongerRunsAreCountedModulo256) {
  EXPECT_EQ(Compressed(BlankRun('A', 129, 'B')), (Bytes{0x41, 0x80, 0x81, 0x42}));
  // 300 is 0x12C; its low byte 0x2C with the high bit set is 0xAC, which stands for 44 blanks.
  EXPECT_EQ(Compressed(BlankRun('A', 300, 'B')), (Bytes{0x41, 0x80, 0xAC, 0x42}));
}

TEST(CompressBlanks, HighBytesAreCopiedAndLoseAFollowingBlank) {
  // 0xC1 has its high bit set already, so absorbing the blank leaves no trace in the byte.
  // Expansion reads it as 0x41 and a blank: the blank returns, but the original high bit does not.
  const Bytes compressed = Compressed({0xC1, 0x20, 0x42});
  EXPECT_EQ(compressed, (Bytes{0xC1, 0x42}));
  EXPECT_EQ(Expanded(compressed), (Bytes{0x41, 0x20, 0x42}));
}

TEST(CompressBlanks, ZeroByteBeforeSingleBlankBecomesRunMarker) {
  // 0x00 with the high bit set is 0x80, the run marker, so the following 0x61 is read as a count
  // instead of a letter.
  const Bytes compressed = Compressed({0x00, 0x20, 0x61});
  EXPECT_EQ(compressed, (Bytes{0x80, 0x61}));
  EXPECT_EQ(ExpandedLength(compressed), 0x61 + 0x80);
}

struct MalformedCase {
  std::string name;
  Bytes compressed;
  int16_t expanded_length;
};

void PrintTo(const MalformedCase& value, std::ostream* out) { *out << value.name; }

class ExpandedLengthTable : public testing::TestWithParam<MalformedCase> {};

TEST_P(ExpandedLengthTable, Reports) {
  EXPECT_EQ(ExpandedLength(GetParam().compressed), GetParam().expanded_length);
}

// A marker needs a count byte after it, otherwise the length is -1; of three markers the second
// serves as the count of the first and the third stands alone. The count is the byte plus 0x80
// modulo 256, so 0x05 gives 133 and 0x80 gives 0.
INSTANTIATE_TEST_SUITE_P(Examples, ExpandedLengthTable,
                         testing::Values(MalformedCase{"LoneMarker", {0x80}, -1},
                                         MalformedCase{"TrailingMarker", {0x41, 0x80}, -1},
                                         MalformedCase{"MarkerCountingNothing", {0x80, 0x80}, 0},
                                         MalformedCase{"ThreeMarkers", {0x80, 0x80, 0x80}, -1},
                                         MalformedCase{"CountBelow80", {0x80, 0x05}, 133},
                                         MalformedCase{"ByteWithBlank", {0xC1}, 2}),
                         [](const auto& case_info) { return case_info.param.name; });

TEST(ExpandBlanks, MarkerCountingNothingExpandsToNothing) {
  EXPECT_EQ(Expanded({0x80, 0x80}), Bytes{});
}

TEST(ExpandBlanks, ByteWithBlankThenRun) {
  EXPECT_EQ(Expanded({0xC1, 0x80, 0x84, 0x42}), FromText("A     B"));
}

TEST(ExpandedLength, SumWrapsModulo65536AndExpansionStaysInItsBuffer) {
  Bytes compressed;
  for (int i = 0; i < 517; ++i) compressed.insert(compressed.end(), {0x80, 0xFF});  // 65659
  EXPECT_EQ(ExpandedLength(compressed), 123);
  // Filled with 0x55 instead of blanks, so that every expected 0x20 must come from ExpandBlanks.
  // The extra byte lies outside the span and shows a write past its end.
  Bytes buffer(123 + 1, 0x55);
  ExpandBlanks(compressed, std::span<uint8_t>(buffer).first(123));
  EXPECT_EQ(buffer, [] {
    Bytes expected(123, 0x20);
    expected.push_back(0x55);
    return expected;
  }());

  // 32893 - 65536 is -32643, not the -1 of a missing count, so the check is on the sign alone.
  compressed.resize(259 * 2);  // 259 runs of 127 blanks: 32893 wraps negative
  EXPECT_LT(ExpandedLength(compressed), 0);
}

TEST(CompressBlanks, WorksInPlaceInTheCallersString) {
  std::string text = "a  b";
  text.resize(static_cast<std::size_t>(CompressBlanks(ByteSpan(text))));
  // The literal is split because the hex escape would otherwise take the b as another digit.
  EXPECT_EQ(text,
            "a\xA0"
            "b");
}

}  // namespace
}  // namespace quillbex::protect
