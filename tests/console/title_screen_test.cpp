// The title screen, cell by cell, in colour and in monochrome, and its pause.

#include "console/title_screen.h"

#include <gtest/gtest.h>

#include <string>

#include "console/window.h"
#include "console_rig.h"

namespace quillbex::console {
namespace {

constexpr const char* kCredit = "Copyright Quillbex Team.";

struct Look {
  uint8_t window;
  uint8_t title;
  uint8_t credit;
};

// The whole screen the title window leaves: blanks in 70h, the frame and body, the two lines.
pc::Frame ExpectedTitleScreen(const Look& look) {
  pc::Frame frame;
  frame.cells.assign(80 * 25, pc::Cell{' ', 0x70});
  auto put = [&frame](int row, int column, const std::string& text, uint8_t attribute) {
    for (size_t i = 0; i < text.size(); ++i) {
      frame.cells[static_cast<size_t>((row - 1) * 80 + column - 1) + i] =
          pc::Cell{static_cast<uint8_t>(text[i]), attribute};
    }
  };
  put(10, 23, "\xD6" + std::string(36, '\xC4') + "\xB7", look.window);
  for (int row = 11; row <= 13; ++row)
    put(row, 23, "\xBA" + std::string(36, ' ') + "\xBA", look.window);
  put(14, 23, "\xD3" + std::string(36, '\xC4') + "\xBD", look.window);
  put(12, 26, "The Quillbex Version 6.1", look.title);
  put(16, 30, kCredit, look.credit);
  return frame;
}

TEST(TitleScreenTest, ShowsTheScreenCellByCellInColourAndMonochrome) {
  struct Case {
    const char* name;
    TitleColours colours;
    Look look;
  };
  for (const Case& c : {Case{"colour", {11, 6, 11, 6, 4}, {0x6B, 0xEB, 0x74}},
                        Case{"monochrome", {7, 0, 7, 0, 0}, {0x07, 0x8F, 0x70}}}) {
    SCOPED_TRACE(c.name);
    ConsoleRig rig;
    rig.console().MoveCursor(7, 9);
    ShowTitleWindow(rig.console(), c.colours);
    const pc::Frame shown = rig.machine().Snapshot();
    const pc::Frame expected = ExpectedTitleScreen(c.look);
    for (int i = 0; i < 80 * 25; ++i) {
      ASSERT_EQ(shown.cells[static_cast<size_t>(i)], expected.cells[static_cast<size_t>(i)])
          << "row " << i / 80 + 1 << ", column " << i % 80 + 1;
    }
    EXPECT_EQ(rig.console().Attribute(), 0x70);
    EXPECT_EQ(rig.console().CursorRow(), 1);
    EXPECT_EQ(rig.console().CursorColumn(), 1);
  }
}

TEST(TitleScreenTest, TheCreditLineIsTheUnscrambledTwentyFourCharacters) {
  EXPECT_EQ(CreditLine(), Text(kCredit));
  EXPECT_EQ(CreditLine().Length(), 24);
}

TEST(TitleScreenTest, ThePauseLastsThreeSecondsOrUntilAKey) {
  {
    ConsoleRig rig;
    const auto before = rig.test_machine().clock().Uptime();
    ShowTitleWindow(rig.console(), {});
    const auto elapsed = rig.test_machine().clock().Uptime() - before;
    EXPECT_GE(elapsed.count(), 3000);
    EXPECT_LE(elapsed.count(), 3100);
  }
  {
    ConsoleRig rig("<wait 1>x");
    ShowTitleWindow(rig.console(), {});
    EXPECT_LT(rig.test_machine().clock().Uptime().count(), 1100);
    EXPECT_EQ(rig.console().PollKey(), Text("x"));  // the key stays for the next read
  }
}

TEST(TitleScreenTest, TheAnimationTakesWellUnderHalfASecond) {
  // Every cell of the six drawings waits for two retraces: slower on the CGA's 15.7 kHz lines
  // than on the VGA's 31.5 kHz, and in both well under half a second.
  for (const auto& [adapter, low_ms, high_ms] :
       {std::tuple{pc::AdapterKind::kVga, 40, 80}, std::tuple{pc::AdapterKind::kCga, 90, 160}}) {
    pc::MachineConfig config;
    config.adapter = adapter;
    ConsoleRig rig("", config);
    const auto before = rig.test_machine().clock().Uptime();
    int16_t explode = 1;
    int16_t shadow = 0;
    rig.console().windows().MAKEWIND(11, 24, 13, 59, 3, 11, 6, explode, shadow, Text());
    const auto drawing = rig.test_machine().clock().Uptime() - before;
    EXPECT_GE(drawing.count(), low_ms) << static_cast<int>(adapter);
    EXPECT_LE(drawing.count(), high_ms) << static_cast<int>(adapter);
  }
}

}  // namespace
}  // namespace quillbex::console
