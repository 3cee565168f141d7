/*
 * Feeds key scripts to ParseKeyScript and checks the scan code bytes, waits and names of the items
 * it returns, or the message of the error it throws. Each key or chord gives one item holding its
 * presses and releases in order. A wait is carried by the item after it.
 */
#include "host/key_script.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace quillbex::host {
namespace {

using Bytes = std::vector<uint8_t>;
using ::testing::HasSubstr;

std::vector<Bytes> KeyBytes(std::string_view script,
                            pc::KeyboardKind keyboard = pc::KeyboardKind::k101) {
  std::vector<Bytes> out;
  // Only the bytes are kept, so tests of waits and names call the parser directly.
  for (const ScriptItem& item : ParseKeyScript(script, keyboard)) out.push_back(item.bytes);
  return out;
}

TEST(KeyScript, CharactersAndNamedKeysBecomeTheirScanCodes) {
  // A release is the press code plus 80h: 1Eh gives 9Eh. For "B", Shift (2Ah) goes down first and
  // comes up last (AAh), around 30h and B0h.
  EXPECT_EQ(KeyBytes("aB"), (std::vector<Bytes>{{0x1E, 0x9E}, {0x2A, 0x30, 0xB0, 0xAA}}));
  EXPECT_EQ(KeyBytes("<Enter><esc><Bksp><Tab>"),
            (std::vector<Bytes>{{0x1C, 0x9C}, {0x01, 0x81}, {0x0E, 0x8E}, {0x0F, 0x8F}}));
  EXPECT_EQ(KeyBytes("<F1><F10><F11><F12>"),
            (std::vector<Bytes>{{0x3B, 0xBB}, {0x44, 0xC4}, {0x57, 0xD7}, {0x58, 0xD8}}));
  EXPECT_EQ(KeyBytes("<Ctrl-a><Alt-X><lt>"),
            (std::vector<Bytes>{
                {0x1D, 0x1E, 0x9E, 0x9D}, {0x38, 0x2D, 0xAD, 0xB8}, {0x2A, 0x33, 0xB3, 0xAA}}));
}

TEST(KeyScript, GreyKeysAndBreakFollowTheKeyboard) {
  // On the 101-key keyboard the E0h prefix precedes both the press and the release of a grey key;
  // the 84-key one sends the bare codes.
  EXPECT_EQ(KeyBytes("<Left><Ctrl-Break>", pc::KeyboardKind::k101),
            (std::vector<Bytes>{{0xE0, 0x4B, 0xE0, 0xCB}, {0x1D, 0xE0, 0x46, 0xE0, 0xC6, 0x9D}}));
  EXPECT_EQ(KeyBytes("<Left><Ctrl-Break>", pc::KeyboardKind::k84),
            (std::vector<Bytes>{{0x4B, 0xCB}, {0x1D, 0x46, 0xC6, 0x9D}}));
}

TEST(KeyScript, WaitsAttachToTheNextKeyAndLineEndsAreIgnored) {
  const std::vector<ScriptItem> items =
      ParseKeyScript("a\n<wait 1.5><WAIT 2>b\r\n<wait 3>", pc::KeyboardKind::k101);
  ASSERT_EQ(items.size(), 3u);
  EXPECT_EQ(items[0].wait_seconds, 0);
  // Waits in a row add up, 1.5 + 2, even with a line end before them.
  EXPECT_EQ(items[1].wait_seconds, 3.5);
  EXPECT_EQ(items[1].name, "b");
  EXPECT_TRUE(items[2].bytes.empty());  // a trailing wait types nothing
  EXPECT_EQ(items[2].wait_seconds, 3);
  // From no time at all to a year.
  const std::vector<ScriptItem> bounds =
      ParseKeyScript("<wait 0>a<wait 31536000>b", pc::KeyboardKind::k101);
  ASSERT_EQ(bounds.size(), 2u);
  EXPECT_EQ(bounds[0].wait_seconds, 0);
  EXPECT_EQ(bounds[1].wait_seconds, 31536000);
}

TEST(KeyScript, ErrorsNameTheOffendingToken) {
  const struct {
    const char* script;
    const char* message_part;
  } cases[] = {
      {"ab<Foo>", "line 1: unknown key <Foo>"},
      {"<wait x>", "<wait x>"},
      {"<wait -1>", "<wait -1>"},
      {"a\nb\r\nabc<Enter", "line 3: unclosed '<'"},
      {"\xC3\xA9", "no key types"},
      {"<F13>", "<F13>"},
      // A wait is a finite number of seconds from 0 to one year.
      {"a\n<wait inf>", "line 2: bad wait <wait inf>"},
      {"<wait nan>", "<wait nan>"},
      {"<wait 1e400>", "<wait 1e400>"},
      {"<wait 1e3>", "<wait 1e3>"},
      {"<wait 31536000.5>", "from 0 to 31536000"},
      {"<wait >", "<wait >"},
  };
  for (const auto& c : cases) {
    try {
      ParseKeyScript(c.script, pc::KeyboardKind::k101);
      ADD_FAILURE() << "accepted: " << c.script;
    } catch (const KeyScriptError& error) {
      EXPECT_THAT(error.what(), HasSubstr(c.message_part)) << c.script;
    }
  }
}

}  // namespace
}  // namespace quillbex::host
