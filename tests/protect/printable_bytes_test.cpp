/*
 * Checks the bounds of the printable ASCII range and the form of the hex escape.
 */
#include "protect/printable_bytes.h"

#include <gtest/gtest.h>

#include <string>

namespace quillbex::protect {
namespace {

TEST(PrintableBytesTest, OnlySpaceToTildeIsPrintable) {
  EXPECT_FALSE(IsPrintableAscii('\x1F'));
  EXPECT_TRUE(IsPrintableAscii(' '));
  EXPECT_TRUE(IsPrintableAscii('~'));
  EXPECT_FALSE(IsPrintableAscii('\x7F'));
  // Where char is signed this byte is negative, and it still has to be refused.
  EXPECT_FALSE(IsPrintableAscii('\x80'));
  EXPECT_FALSE(IsPrintableAscii('\xFF'));
}

TEST(PrintableBytesTest, HexEscapesHaveTwoUpperCaseDigits) {
  std::string shown = "A";
  for (const char c : {'\0', '\x07', '\x1B', '\\', '\xA5', '\xFF'}) AppendHexEscape(shown, c);
  EXPECT_EQ(shown, "A\\x00\\x07\\x1B\\x5C\\xA5\\xFF");
}

}  // namespace
}  // namespace quillbex::protect
