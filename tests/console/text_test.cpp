/*
 * Checks the byte text of the console: the cutting, building and upper-casing operations through a
 * table, and ordering by direct comparisons. A table row holds a call that runs inside the test
 * body, with either the bytes it must give or a flag saying that it must raise kIllegalCall. A new
 * operation needs only a new row, whose name also becomes part of the test's name.
 */
#include "console/text.h"

#include <gtest/gtest.h>

#include <cctype>
#include <functional>
#include <string>

#include "console/runtime_error.h"

namespace quillbex::console {
namespace {

struct TextCase {
  const char* name;
  // Deferred, because a call made while the table is built would raise outside the try block.
  std::function<Text()> operation;
  std::string expected;  // ignored when the case raises
  bool raises = false;
};
// GoogleTest finds this by argument-dependent lookup and prints the name in place of the object's
// bytes.
void PrintTo(const TextCase& value, std::ostream* out) { *out << value.name; }

class TextRules : public ::testing::TestWithParam<TextCase> {};

TEST_P(TextRules, GiveTheResultOrErrorFive) {
  const TextCase& c = GetParam();
  if (c.raises) {
    try {
      c.operation();
      FAIL() << c.name << " did not raise";
    } catch (const RuntimeError& error) {
      EXPECT_EQ(error.number(), err::kIllegalCall) << c.name;
    }
    return;
  }
  EXPECT_EQ(c.operation().Bytes(), c.expected) << c.name;
}

const Text kAbc = "abcde";

// Mid counts from 1: Mid(4, 10) of abcde starts at d and gives de, position 6 gives the empty
// text, and position 0 raises. The last row makes 32767 + 1 bytes.
INSTANTIATE_TEST_SUITE_P(
    Table, TextRules,
    ::testing::Values(
        TextCase{"left 0", [] { return kAbc.Left(0); }, ""},
        TextCase{"left 2", [] { return kAbc.Left(2); }, "ab"},
        TextCase{"left beyond", [] { return kAbc.Left(9); }, "abcde"},
        TextCase{"left negative", [] { return kAbc.Left(-1); }, "", true},
        TextCase{"right 2", [] { return kAbc.Right(2); }, "de"},
        TextCase{"right beyond", [] { return kAbc.Right(6); }, "abcde"},
        TextCase{"right negative", [] { return kAbc.Right(-1); }, "", true},
        TextCase{"mid 2,3", [] { return kAbc.Mid(2, 3); }, "bcd"},
        TextCase{"mid cut to what is there", [] { return kAbc.Mid(4, 10); }, "de"},
        TextCase{"mid beyond the length", [] { return kAbc.Mid(6, 1); }, ""},
        TextCase{"mid to the end", [] { return kAbc.Mid(3); }, "cde"},
        TextCase{"mid position 0", [] { return kAbc.Mid(0, 1); }, "", true},
        TextCase{"mid negative count", [] { return kAbc.Mid(1, -1); }, "", true},
        TextCase{"upper only a-z", [] { return Text("aZ{`\x82z9").Upper(); }, "AZ{`\x82Z9"},
        TextCase{"blanks", [] { return Text::Blanks(3); }, "   "},
        TextCase{"blanks negative", [] { return Text::Blanks(-1); }, "", true},
        TextCase{"copies of a byte", [] { return Text::Repeat(2, 0xC4); }, "\xC4\xC4"},
        TextCase{"copies negative", [] { return Text::Repeat(-2, 'x'); }, "", true},
        TextCase{"code 255", [] { return Text::FromCode(255); }, "\xFF"},
        TextCase{"code 256", [] { return Text::FromCode(256); }, "", true},
        TextCase{"code -1", [] { return Text::FromCode(-1); }, "", true},
        TextCase{"first code of the empty text", [] { return Text::FromCode(Text().FirstCode()); },
                 "", true},
        TextCase{"too long", [] { return Text::Blanks(32767) + "x"; }, "", true}),
    [](const ::testing::TestParamInfo<TextCase>& param_info) {
      std::string name = param_info.param.name;
      for (char& c : name) {
        // GoogleTest accepts letters, digits and underscores here, and names must differ: "code
        // -1" becomes code__1.
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
      }
      return name;
    });

TEST(TextCompare, BytesAreUnsignedAndTheShorterPrefixIsSmaller) {
  EXPECT_LT(Text("abc"), Text("abd"));
  EXPECT_LT(Text("ab"), Text("abc"));
  EXPECT_LT(Text("z"), Text("\x80"));  // 80h is above 7Ah
  // The explicit length keeps the zero byte, giving a one-byte text.
  EXPECT_LT(Text(), Text(std::string_view("\0", 1)));
  EXPECT_EQ(Text("abc"), Text("abc"));
  EXPECT_EQ(Text("\x82").FirstCode(), 0x82);
}

}  // namespace
}  // namespace quillbex::console
