/*
 * Holds the line codec to known bytes, to refused input, and to two independent checks: a slow
 * restore built from the single transforms, and a round trip over random texts. Protecting
 * compresses blanks, reverses the bytes, rotates twice and scrambles; restoring undoes this in the
 * opposite order and yields nothing when the compressed form is malformed. Damaged lines are built
 * in compressed form and sent through ProtectCompressed, so the damage reaches the expansion step
 * intact. The random generators have fixed seeds, so a failure repeats.
 */
#include "protect/protected_line.h"

#include <gtest/gtest.h>

#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "protect/byte_span.h"
#include "protect/codec_path.h"
#include "protect/codec_path_test_base.h"
#include "protect/protect_by_steps.h"
#include "protect/scrambling.h"
#include "protect/short_line_codec.h"
#include "protect/space_compression.h"

namespace quillbex::protect {
namespace {

std::string FromBytes(std::initializer_list<uint8_t> bytes) {
  return std::string(bytes.begin(), bytes.end());
}

// Ten characters become nine bytes: the single blank is folded into the N before it as its high
// bit (0x4E becomes 0xCE) before the bytes are reversed and scrambled.
TEST(ProtectLine, JohnSmith) {
  const std::string protected_form =
      FromBytes({0x6D, 0x4D, 0x24, 0x9D, 0xAD, 0x4D, 0xED, 0xAD, 0xD5});
  EXPECT_EQ(ProtectLine("JOHN SMITH"), protected_form);
  EXPECT_EQ(RestoreLine(protected_form), "JOHN SMITH");
}

TEST(ProtectLine, EmptyTextGivesEmptyLine) {
  EXPECT_EQ(ProtectLine(""), "");
  EXPECT_EQ(RestoreLine(""), "");
}

// 32767 is the largest int16_t, the type in which ExpandedLength reports a length.
TEST(ProtectLine, RefusesTextsLongerThanTheSystemsTexts) {
  EXPECT_NO_THROW(ProtectLine(std::string(32767, 'a')));
  EXPECT_THROW(ProtectLine(std::string(32768, 'a')), std::length_error);
}

TEST(RestoreLine, ReportsCorruptLines) {
  EXPECT_EQ(RestoreLine(FromBytes({0xFE})), std::nullopt);  // unscrambles to a lone 0x80
  // Each form ends in a 0x80 that has no count byte after it. The three-byte and 259-byte ones
  // pair up their markers first and leave one over.
  for (const std::string& compressed :
       {FromBytes({0x80}), FromBytes({0x41, 0x80}), FromBytes({0x80, 0x80, 0x80}),
        FromBytes({0x41, 0x42, 0x43, 0x80}), std::string(259, '\x80')}) {
    EXPECT_EQ(RestoreLine(ProtectCompressed(compressed)), std::nullopt) << compressed.size();
  }
  // Each pair stands for 127 blanks, so 259 pairs make 32893, which as an int16_t is -32643. With
  // 258 pairs the sum would be 32766 and still fit.
  std::string wraps_negative;
  for (int i = 0; i < 259; ++i) wraps_negative += "\x80\xFF";
  EXPECT_EQ(RestoreLine(ProtectCompressed(wraps_negative)), std::nullopt);
}

TEST(RestoreLine, WellFormedDamageRestoresToOtherText) {
  // A run marker with a count of zero is well formed and expands to nothing.
  EXPECT_EQ(RestoreLine(ProtectCompressed(FromBytes({0x80, 0x80}))), "");
  // 0xC1 is A with one blank, 0x80 0x84 a run of four more, 0x42 the B: five blanks in all.
  EXPECT_EQ(RestoreLine(ProtectCompressed(FromBytes({0xC1, 0x80, 0x84, 0x42}))), "A     B");
}

// RestoreLine by its definition, one step after another.
std::optional<std::string> RestoreByTheSteps(std::string line) {
  const auto bytes = ByteSpan(line);
  Unscramble(bytes);
  RotateRight(bytes);
  RotateRight(bytes);
  ReverseText(bytes);
  // The length has to be known before expanding, since the output is allocated to exactly that
  // size; a negative value marks a corrupt form.
  const int16_t length = ExpandedLength(bytes);
  if (length < 0) return std::nullopt;
  std::string text(static_cast<std::size_t>(length), ' ');
  ExpandBlanks(bytes, ByteSpan(text));
  return text;
}

// Any bytes, of every length up to beyond the short-line buffer, rich in run markers: on every
// codec path this processor runs, the one-pass codec into reused buffers agrees with the steps
// taken one by one, and the path's own short-line code takes the short lines it is made for.
class EveryCodecPath : public CodecPathTest {};

TEST_P(EveryCodecPath, IntoAReusedBufferAgreesWithTheStepsOneByOne) {
  const CodecPath path = GetParam();
  // The Into functions use the active path while the short-line functions are handed one, so both
  // must be the same for the comparisons to concern one path.
  ASSERT_EQ(ActiveCodecPath(), path);
  const std::size_t shortest_taken = path == CodecPath::kAvx512 ? 3 : 0;
  std::mt19937 random(30092026);
  std::uniform_int_distribution<int> any_byte(0, 0xFF);
  std::uniform_int_distribution<int> percent(0, 99);
  // Both strings are reused through all lengths, so leftovers from a previous line would show up
  // as a mismatch.
  std::string line = "left over from an earlier, longer line";
  std::string text = line;
  int corrupt = 0;
  int taken_short = 0;
  // A failed ASSERT in here leaves only the lambda, and the loops below carry on.
  const auto expect_restored = [&](const std::string& bytes) {
    const auto expected = RestoreByTheSteps(bytes);
    const std::string before = text;
    ASSERT_EQ(RestoreLineInto(bytes, text), expected.has_value());
    if (expected) {
      ASSERT_EQ(text, *expected);
    } else {
      ++corrupt;
      ASSERT_EQ(text, before) << "a corrupt line leaves the text alone";
    }
    std::string short_text = "untouched";
    if (RestoreShortLine(path, bytes, short_text)) {
      ++taken_short;
      ASSERT_TRUE(expected.has_value());
      ASSERT_EQ(short_text, *expected);
    } else {
      ASSERT_EQ(short_text, "untouched") << "a declining path changed its output";
    }
  };
  for (std::size_t length = 0; length <= kShortLine + 40; ++length) {
    for (const int blank_share : {5, 40, 85}) {
      SCOPED_TRACE(::testing::Message() << "length " << length << ", blanks " << blank_share);
      std::string bytes(length, ' ');
      for (char& byte : bytes) {
        if (percent(random) < blank_share) continue;
        // Values under 0x20 become 0x80, so about one in eight of the non-blank bytes is a run
        // marker.
        const int value = any_byte(random);
        byte = static_cast<char>(value < 0x20 ? 0x80 : value);
      }
      std::string compressed = bytes;
      compressed.resize(static_cast<std::size_t>(CompressBlanks(ByteSpan(compressed))));
      const std::string expected = ProtectCompressed(compressed);
      ProtectLineInto(bytes, line);
      ASSERT_EQ(line, expected);
      std::string short_line = "untouched";
      const bool taken = ProtectShortLine(path, bytes, short_line);
      // Longer lines, and for AVX-512 compressed forms under three bytes, may be declined; the
      // output is then still required to be untouched.
      if (length <= 64 && compressed.size() >= shortest_taken) {
        ASSERT_TRUE(taken) << "the path declines a short line";
      }
      ASSERT_EQ(short_line, taken ? expected : "untouched");
      // The raw bytes serve as an arbitrary protected line, often a corrupt one; the line just
      // made from them follows.
      expect_restored(bytes);
      expect_restored(line);
    }
  }
  // Without these counts the test could pass with the corrupt or the short-line branch never
  // entered.
  EXPECT_GT(corrupt, 0);
  EXPECT_GT(taken_short, 100);
}

INSTANTIATE_TEST_SUITE_P(Paths, EveryCodecPath,
                         ::testing::Values(CodecPath::kPortable, CodecPath::kSse2, CodecPath::kAvx2,
                                           CodecPath::kAvx512),
                         CodecPathTestName);

TEST(CodecPath, NamesAndTheProcessorsPaths) {
  for (const CodecPath path : PathsThisProcessorRuns()) {
    EXPECT_EQ(CodecPathNamed(CodecPathName(path)), path);
  }
  EXPECT_EQ(PathsThisProcessorRuns().front(), CodecPath::kPortable);
  EXPECT_EQ(CodecPathNamed("avx3"), std::nullopt);
}

bool HasZeroBeforeSingleBlank(const std::string& text) {
  // Written as i + 1 < size because size() - 1 would wrap around on an empty text.
  for (std::size_t i = 0; i + 1 < text.size(); ++i) {
    const bool single = text[i + 1] == ' ' && (i + 2 == text.size() || text[i + 2] != ' ');
    if (text[i] == '\0' && single) return true;
  }
  return false;
}

// Random 7-bit texts, rich in blanks so that every kind of run occurs: they come back exactly
// unless a zero byte stands before a single blank (its high bit makes it a run marker).
TEST(ProtectLine, RoundTripOverRandomSevenBitTexts) {
  std::mt19937 random(14081990);
  std::uniform_int_distribution<int> seven_bit(0, 0x7F);
  std::uniform_int_distribution<int> percent(0, 99);
  int zero_cases = 0;
  for (std::size_t length = 0; length <= 255; ++length) {
    for (int sample = 0; sample < 16; ++sample) {
      std::string text(length, ' ');
      // The share of blanks climbs from 0 to 90 percent over the sixteen samples; every fourth
      // sample also turns about a fifth of its other bytes into zeros.
      const int blank_share = sample * 6;
      const bool with_zeros = sample % 4 == 3;
      for (char& byte : text) {
        if (percent(random) >= blank_share) {
          byte = static_cast<char>(with_zeros && percent(random) < 20 ? 0 : seven_bit(random));
        }
      }
      const std::string line = ProtectLine(text);
      ASSERT_LE(line.size(), text.size());
      const auto restored = RestoreLine(line);
      if (HasZeroBeforeSingleBlank(text)) {
        ++zero_cases;
        // The zero becomes 0x80 and takes the next byte as its count, or has none at the end of
        // the text, so the original can't come back.
        EXPECT_NE(restored, text);
        continue;
      }
      ASSERT_EQ(restored, text) << "length " << length << " sample " << sample;

      std::string compressed = text;
      compressed.resize(static_cast<std::size_t>(CompressBlanks(ByteSpan(compressed))));
      // The length computed from the compressed form alone must equal that of the original text.
      ASSERT_EQ(ExpandedLength(ByteSpan(std::string_view(compressed))),
                static_cast<int16_t>(length));
    }
  }
  EXPECT_GT(zero_cases, 0);
}

}  // namespace
}  // namespace quillbex::protect
