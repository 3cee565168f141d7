/*
 * Checks how protected lines are laid out in a file and which texts come back from it. Splitting
 * cuts at CR LF pairs and drops one 0x1A at the very end; joining puts CR LF after each line. The
 * fate tests take a text through ProtectLine to that layout and tell apart texts that are kept,
 * texts that come back changed and texts whose protected bytes contain the separator.
 */
#include "protect/protected_file.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "protect/protected_line.h"

namespace quillbex::protect {
namespace {

using namespace std::string_literals;

struct SplitCase {
  std::string name;
  std::string data;
  std::vector<std::string> lines;
};

void PrintTo(const SplitCase& value, std::ostream* out) { *out << value.name; }

class SplitTable : public testing::TestWithParam<SplitCase> {};

TEST_P(SplitTable, Splits) { EXPECT_EQ(SplitProtectedLines(GetParam().data), GetParam().lines); }

// The s suffix keeps a zero byte from ending the string. "b\x1A" and "c" are separate literals
// because the hex escape would take the c as a further digit. The case names become parts of test
// names, so they have to be unique and alphanumeric.
INSTANTIATE_TEST_SUITE_P(
    Cases, SplitTable,
    testing::Values(SplitCase{"Empty", "", {}}, SplitCase{"OneEmptyLine", "\r\n", {""}},
                    SplitCase{"TwoEmptyLines", "\r\n\r\n", {"", ""}},
                    SplitCase{"LastLineWithoutLineEnd", "ab\r\ncd", {"ab", "cd"}},
                    SplitCase{"LoneCarriageReturnStays", "a\rb\r\n", {"a\rb"}},
                    SplitCase{"LoneLineFeedStays", "a\nb\r\n\nc\r\n", {"a\nb", "\nc"}},
                    SplitCase{"CarriageReturnBeforeLineEnd", "a\r\r\nb\r\n", {"a\r", "b"}},
                    SplitCase{"TrailingLoneCarriageReturn", "a\r", {"a\r"}},
                    SplitCase{"ZeroByteStays", "a\0b\r\n"s, {"a\0b"s}},
                    SplitCase{"EndOfFileMarkInsideStays",
                              "a\x1A\r\nb\x1A"
                              "c\r\n",
                              {"a\x1A",
                               "b\x1A"
                               "c"}},
                    SplitCase{"FinalEndOfFileMarkDropped", "a\r\n\x1A", {"a"}},
                    SplitCase{"OnlyEndOfFileMark", "\x1A", {}},
                    SplitCase{"FinalMarkOfUnendedLineDropped", "a\x1A", {"a"}},
                    SplitCase{"OnlyTheVeryLastMarkDropped", "a\x1A\x1A", {"a\x1A"}}),
    [](const auto& case_info) { return case_info.param.name; });

TEST(JoinProtectedLines, EndsEveryLineWithCrLfAndSplitsBack) {
  // The 0x1A survives because CR LF follows it, so it is not the last byte of the file. In
  // "a\r\r\n" the cut is at the second CR.
  const std::vector<std::string> lines{"a\r", "", "\nb", "c\x1A"};
  const std::string data = JoinProtectedLines(lines);
  EXPECT_EQ(data, "a\r\r\n\r\n\nb\r\nc\x1A\r\n");
  EXPECT_EQ(SplitProtectedLines(data), lines);
}

TEST(FateInProtectedFile, SevenBitTextsWithinTheLimitsAreKept) {
  EXPECT_EQ(FateInProtectedFile(""), LineFate::kKept);
  EXPECT_EQ(FateInProtectedFile("JOHN SMITH"), LineFate::kKept);
  EXPECT_EQ(FateInProtectedFile("      accessed the computer on Tue, Aug 14, 1990 at  9:05 AM"),
            LineFate::kKept);
  // A count byte is 0x80 plus seven bits, so 127 blanks is the longest run it can hold.
  EXPECT_TRUE(SurvivesProtection("A" + std::string(127, ' ') + "B"));
}

TEST(FateInProtectedFile, TextsThatDoNotRestoreAreChanged) {
  // In order: a byte with the high bit set, a run of 128 blanks, a zero before a single blank, and
  // a text beyond 32767 characters. ProtectLine throws for the last one, while here its fate is an
  // ordinary result.
  for (const std::string& text :
       {"caf\xE9"s, "A" + std::string(128, ' ') + "B", "\0 x"s, std::string(32768, 'a')}) {
    EXPECT_EQ(FateInProtectedFile(text), LineFate::kChanged) << text.size();
    EXPECT_FALSE(SurvivesProtection(text));
  }
}

TEST(FateInProtectedFile, ProtectedFormHoldingCrLfIsSplit) {
  const std::string text = "z -EJaa";
  ASSERT_EQ(ProtectLine(text), "\xFD\r\n\xE1yy");
  EXPECT_EQ(RestoreLine(ProtectLine(text)), text);  // only the file splits it
  EXPECT_EQ(FateInProtectedFile(text), LineFate::kSplit);
  EXPECT_EQ(SplitProtectedLines(ProtectLine(text) + "\r\n"),
            (std::vector<std::string>{"\xFD", "\xE1yy"}));
}

// Followed by its CR LF, a line ending in CR or 0x1A reads back whole.
TEST(FateInProtectedFile, LineEndingInCarriageReturnOrEndOfFileMarkIsKept) {
  for (const auto& [text, protected_form] :
       {std::pair<std::string, std::string>{"O", "\r"}, {"e J", "\xF8\r"}, {"' ", "\x1A"}}) {
    ASSERT_EQ(ProtectLine(text), protected_form);
    EXPECT_EQ(FateInProtectedFile(text), LineFate::kKept) << text;
    const std::vector<std::string> lines{protected_form, protected_form};
    EXPECT_EQ(SplitProtectedLines(JoinProtectedLines(lines)), lines);
  }
}

}  // namespace
}  // namespace quillbex::protect
