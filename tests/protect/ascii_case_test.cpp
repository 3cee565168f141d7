#include "protect/ascii_case.h"

#include <gtest/gtest.h>

#include <string>

namespace quillbex::protect {
namespace {

TEST(AsciiUpperTest, ChangesOnlyTheLettersAToZ) {
  EXPECT_EQ(AsciiUpper("c:\\logs\\Mixed-09_az{`@"), "C:\\LOGS\\MIXED-09_AZ{`@");
  EXPECT_EQ(AsciiUpper(""), "");
}

TEST(AsciiUpperTest, KeepsEveryByteAbove127AndTheNul) {
  // The code page's own letters (0x80 to 0xA5) are no a to z: they stay as they are.
  std::string bytes;
  for (int code = 128; code < 256; ++code) bytes += static_cast<char>(code);
  bytes += std::string(1, '\0') + "a";
  EXPECT_EQ(AsciiUpper(bytes), bytes.substr(0, bytes.size() - 1) + "A");
}

}  // namespace
}  // namespace quillbex::protect
