#include "protect/restored_text_matcher.h"

#include <gtest/gtest.h>

#include <map>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "protect/byte_span.h"
#include "protect/codec_path.h"
#include "protect/codec_path_test_base.h"
#include "protect/protect_by_steps.h"
#include "protect/protected_file.h"
#include "protect/protected_line.h"
#include "protect/scrambling.h"

namespace quillbex::protect {
namespace {

using Verdict = RestoredTextMatcher::Verdict;

Verdict VerdictOfRestoreLine(std::string_view line, std::string_view text) {
  const auto restored = RestoreLine(line);
  if (!restored) return Verdict::kCorrupt;
  return *restored == text ? Verdict::kMatch : Verdict::kOther;
}

// Compressed forms that come near `text`: its usual form, other well-formed spellings of it
// (a literal blank, 0x80 0x80 runs of no blanks, a run written with a marker), damaged ones, and
// lone or paired markers at the end; long forms cross the length up to which the matcher
// reads the line itself.
std::string NearForm(std::string_view text, std::mt19937& random) {
  std::uniform_int_distribution<int> percent(0, 99);
  std::string form;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char byte = text[i];
    const bool blank_follows = i + 1 < text.size() && text[i + 1] == ' ';
    if (percent(random) < 5) form += "\x80\x80";
    if (byte == ' ' && percent(random) < 20) {
      form += "\x80\x81";
    } else if (blank_follows && percent(random) < 70) {
      form += static_cast<char>(byte | 0x80);
      ++i;
    } else {
      form += byte;
    }
    if (percent(random) < 3) form.back() = static_cast<char>(form.back() ^ 0x01);
  }
  const int tail = percent(random);
  if (tail < 15) form += '\x80';
  if (tail >= 15 && tail < 25) form += "\x80\x80\x80";
  if (tail >= 25 && tail < 30) form += "\x80\x80";
  if (tail >= 30 && tail < 35) form += std::string(260, '\x80');
  if (tail >= 35 && tail < 40) form += std::string(261, '\x80');
  return form;
}

TEST(RestoredTextMatcher, GivesRestoreLinesVerdictOnEveryLine) {
  std::mt19937 random(22122026);
  std::uniform_int_distribution<int> any_byte(0, 0xFF);
  std::uniform_int_distribution<int> length(0, 700);
  std::map<Verdict, int> seen;
  const std::vector<std::string> texts = {
      "John Smith", "", " ", "A  B", std::string(40, ' ') + "x", std::string(300, 'y')};
  for (const std::string& text : texts) {
    RestoredTextMatcher matcher(text);
    for (int sample = 0; sample < 3000; ++sample) {
      std::string line;
      if (sample % 3 == 0) {
        line.resize(static_cast<std::size_t>(length(random)));
        for (char& byte : line) byte = static_cast<char>(any_byte(random));
      } else {
        line = ProtectCompressed(NearForm(text, random));
      }
      const Verdict expected = VerdictOfRestoreLine(line, text);
      ASSERT_EQ(matcher.Check(line), expected)
          << "text of " << text.size() << " bytes, line of " << line.size() << " bytes";
      ++seen[expected];
    }
  }
  EXPECT_GT(seen[Verdict::kMatch], 100);
  EXPECT_GT(seen[Verdict::kOther], 100);
  EXPECT_GT(seen[Verdict::kCorrupt], 100);
}

// Blocks of lines of every kind (matching, other, corrupt, with stray CR and LF bytes), so that
// line ends fall on every place of the scan's 64-byte blocks: FindInLines stops where judging
// the lines one by one, as a protected file splits them, stops; on every path this processor
// runs, since each path finds the line ends its own way.
class FindInLinesOnEveryPath : public CodecPathTest {};

TEST_P(FindInLinesOnEveryPath, StopsWhereLineByLineWould) {
  ASSERT_EQ(ActiveCodecPath(), GetParam());
  std::mt19937 random(24122026);
  std::uniform_int_distribution<int> percent(0, 99);
  std::uniform_int_distribution<int> any_byte(0, 0xFF);
  const std::string text = "John Smith";
  RestoredTextMatcher matcher(text);
  int stops = 0;
  for (int sample = 0; sample < 400; ++sample) {
    std::vector<std::string> lines(static_cast<std::size_t>(percent(random) / 2));
    for (std::string& line : lines) {
      const int kind = percent(random);
      if (kind < 3) {
        line = ProtectLine(text);
      } else if (kind < 6) {
        line = "\xFE";  // corrupt
      } else if (kind < 20) {
        line.resize(static_cast<std::size_t>(percent(random) % 30));
        for (char& byte : line) byte = "\r\n\x1A"[any_byte(random) % 3];
      } else {
        line = ProtectLine(NearForm("Mary Jones", random).substr(0, 40));
      }
    }
    const std::string block = JoinProtectedLines(lines);

    std::vector<std::pair<Verdict, std::size_t>> expected;
    std::size_t end = 0;
    for (const std::string& line : SplitProtectedLines(block)) {
      end += line.size() + 2;
      const Verdict verdict = VerdictOfRestoreLine(line, text);
      if (verdict != Verdict::kOther) expected.emplace_back(verdict, end);
    }
    std::vector<std::pair<Verdict, std::size_t>> found;
    for (std::size_t offset = 0;;) {
      const auto [verdict, at] = matcher.FindInLines(std::string_view(block).substr(offset));
      if (verdict == Verdict::kOther) {
        ASSERT_EQ(offset + at, block.size());
        break;
      }
      offset += at;
      found.emplace_back(verdict, offset);
    }
    ASSERT_EQ(found, expected) << "sample " << sample;
    stops += static_cast<int>(found.size());
  }
  EXPECT_GT(stops, 500);
}

INSTANTIATE_TEST_SUITE_P(Paths, FindInLinesOnEveryPath,
                         ::testing::Values(CodecPath::kPortable, CodecPath::kSse2, CodecPath::kAvx2,
                                           CodecPath::kAvx512),
                         CodecPathTestName);

TEST(RestoredTextMatcher, KnownLines) {
  RestoredTextMatcher matcher("John Smith");
  EXPECT_EQ(matcher.Check(ProtectLine("John Smith")), Verdict::kMatch);
  EXPECT_EQ(matcher.Check(ProtectCompressed("John Smith")), Verdict::kMatch);  // a literal blank
  EXPECT_EQ(matcher.Check(ProtectLine("JOHN SMITH")), Verdict::kOther);
  EXPECT_EQ(matcher.Check(ProtectLine("John Smith ")), Verdict::kOther);
  EXPECT_EQ(matcher.Check(ProtectLine("John Smit")), Verdict::kOther);
  EXPECT_EQ(matcher.Check(""), Verdict::kOther);
  EXPECT_EQ(matcher.Check("\xFE"), Verdict::kCorrupt);  // unscrambles to a lone 0x80
  EXPECT_EQ(matcher.Check(ProtectCompressed("Xohn Smith\x80")), Verdict::kCorrupt);
  EXPECT_EQ(RestoredTextMatcher("").Check(""), Verdict::kMatch);

  // Long lines: one expanding past 65,535 bytes to the text and more (RestoreLine keeps the
  // length modulo 65,536), and one expanding to a negative length.
  std::string runs;
  for (int i = 0; i < 516; ++i) runs += "\x80\xFF";  // 65,532 blanks
  const std::string wraps = ProtectCompressed("John Smith" + runs + "\x80\x84");
  const std::string negative = ProtectCompressed("John Smith" + runs.substr(0, 2 * 258));
  EXPECT_EQ(VerdictOfRestoreLine(wraps, "John Smith"), Verdict::kMatch);
  EXPECT_EQ(matcher.Check(wraps), Verdict::kMatch);
  EXPECT_EQ(VerdictOfRestoreLine(negative, "John Smith"), Verdict::kCorrupt);
  EXPECT_EQ(matcher.Check(negative), Verdict::kCorrupt);
}

}  // namespace
}  // namespace quillbex::protect
