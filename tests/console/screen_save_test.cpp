// The user's screen and cursor saved at the start and put back at the end.

#include "console/screen_save.h"

#include <gtest/gtest.h>

#include <array>

#include "console_rig.h"

namespace quillbex::console {
namespace {

pc::MachineConfig Screen(pc::AdapterKind adapter, uint8_t bios_rows_byte) {
  pc::MachineConfig config;
  config.adapter = adapter;
  config.bios_rows_byte = bios_rows_byte;
  return config;
}

uint16_t Pattern(int cell) { return static_cast<uint16_t>(0x1F00 + 7 * cell + 1); }

// Fills all 4000 cells of the segment with a pattern.
void FillScreen(pc::Machine& machine, uint16_t segment) {
  for (int i = 0; i < 4000; ++i) {
    machine.memory().WriteWord(segment, static_cast<uint16_t>(i * 2), Pattern(i));
  }
}

TEST(ScreenSaveTest, PutsBackTheRowsSavedAndTheCursor) {
  struct Case {
    uint8_t bios_rows_byte;
    int16_t screen_rows;
    int cells;
  };
  for (const Case& c : {Case{24, 25, 2000}, Case{42, 43, 3440}, Case{49, 50, 4000}}) {
    SCOPED_TRACE(c.screen_rows);
    ConsoleRig rig("", Screen(pc::AdapterKind::kVga, c.bios_rows_byte));
    pc::Machine& machine = rig.machine();
    FillScreen(machine, 0xB800);
    rig.console().MoveCursor(c.screen_rows, 1);
    ScreenSave save;
    save.SaveRestoreScreen(rig.console(), kSaveScreen, c.screen_rows, 1);
    rig.console().SetTextMode(80, 25);  // the system's own screen
    for (int i = 0; i < 4000; ++i) {
      machine.memory().WriteWord(0xB800, static_cast<uint16_t>(i * 2), 0x0720);
    }
    rig.console().MoveCursor(1, 1);
    rig.console().SetTextMode(80, c.screen_rows);
    save.SaveRestoreScreen(rig.console(), kRestoreScreen, c.screen_rows, 1);
    for (int i = 0; i < 4000; ++i) {
      const uint16_t cell = machine.memory().ReadWord(0xB800, static_cast<uint16_t>(i * 2));
      ASSERT_EQ(cell, i < c.cells ? Pattern(i) : 0x0720) << "cell " << i;
    }
    EXPECT_EQ(rig.console().CursorRow(), c.screen_rows);
    EXPECT_EQ(rig.console().CursorColumn(), 1);
    EXPECT_EQ(machine.Snapshot().cursor_row, c.screen_rows - 1);
  }
}

TEST(ScreenSaveTest, TheWaitingCopyIsTakenOnlyOnAColourSegmentWhenNotFast) {
  struct Case {
    pc::AdapterKind adapter;
    int16_t fast;
    bool waits;
  };
  for (const Case& c :
       {Case{pc::AdapterKind::kCga, 0, true}, Case{pc::AdapterKind::kCga, 1, false},
        Case{pc::AdapterKind::kVga, 1, false}, Case{pc::AdapterKind::kMda, 0, false}}) {
    SCOPED_TRACE(static_cast<int>(c.adapter) * 10 + c.fast);
    ConsoleRig rig("", Screen(c.adapter, 0));
    pc::Machine& machine = rig.machine();
    std::array<uint16_t, 2000> buffer{};
    const uint64_t reads = machine.crt_status_reads();
    const auto before = rig.test_machine().clock().Uptime();
    ScreenToBuffer(machine, c.fast, buffer, 2000);
    BufferToScreen(machine, c.fast, buffer, 2000);
    const uint64_t waited = machine.crt_status_reads() - reads;
    if (c.waits) {
      // A new retrace before each of the 4000 cells copied, a scan line of 63.7 us each.
      EXPECT_GE(waited, 2u * 4000u);
      EXPECT_GE((rig.test_machine().clock().Uptime() - before).count(), 250);
    } else {
      EXPECT_EQ(waited, 0u);
    }
  }
}

TEST(ScreenSaveTest, ACursorBelowTheRestoredModeGoesToItsLastRow) {
  // A 28-row screen at start is kept as 25 rows; its cursor on row 28 comes back on row 25.
  ConsoleRig rig("", Screen(pc::AdapterKind::kVga, 27));
  ASSERT_EQ(rig.console().Rows(), 28);
  rig.console().MoveCursor(28, 7);
  ScreenSave save;
  save.SaveRestoreScreen(rig.console(), kSaveScreen, 25, 1);
  rig.console().SetTextMode(80, 25);
  save.SaveRestoreScreen(rig.console(), 2, 25, 1);  // any mode but 1 restores
  EXPECT_EQ(rig.console().CursorRow(), 25);
  EXPECT_EQ(rig.console().CursorColumn(), 7);
}

}  // namespace
}  // namespace quillbex::console
