/*
 * Checks the BIOS data area and text memory that a new machine starts with. Each test builds a
 * RawMachine from a configuration, then reads the bytes where a DOS program would look for them.
 * Some also compare the machine's own view, ScreenRows and Snapshot, because both must agree with
 * the bytes on the screen's height.
 */
#include <gtest/gtest.h>

#include "pc/board/memory.h"
#include "raw_machine.h"

namespace quillbex::testing {
namespace {

using pc::AdapterKind;
namespace bda = pc::bda;

// One adapter and the values expected in the data area; an empty initial_mode leaves the choice of
// mode to the adapter.
struct ProfileCase {
  const char* name;
  AdapterKind adapter;
  std::optional<uint8_t> initial_mode;
  uint16_t equipment_video;  // equipment word AND 30h
  uint8_t mode;
  uint16_t crt_port;
  uint16_t cursor_shape;
  uint8_t rows_byte;
};

TEST(BiosDataTest, InitialValuesFollowTheAdapter) {
  // Mode 7 goes with equipment bits 30h, port 3B4h and cursor 0B0Ch, the other modes with 20h,
  // 3D4h and 0607h. The VGA in mode 7 shows that the mode decides this and not the adapter. CGA,
  // MDA and the Hercules cards leave the rows byte 0.
  const ProfileCase cases[] = {
      {"VGA", AdapterKind::kVga, std::nullopt, 0x20, 3, 0x3D4, 0x0607, 24},
      {"VGA in mode 7", AdapterKind::kVga, 7, 0x30, 7, 0x3B4, 0x0B0C, 24},
      {"MCGA", AdapterKind::kMcga, std::nullopt, 0x20, 3, 0x3D4, 0x0607, 24},
      {"EGA", AdapterKind::kEga, std::nullopt, 0x20, 3, 0x3D4, 0x0607, 24},
      {"CGA", AdapterKind::kCga, std::nullopt, 0x20, 3, 0x3D4, 0x0607, 0},
      {"CGA in mode 2", AdapterKind::kCga, 2, 0x20, 2, 0x3D4, 0x0607, 0},
      {"MDA", AdapterKind::kMda, std::nullopt, 0x30, 7, 0x3B4, 0x0B0C, 0},
      {"Hercules", AdapterKind::kHercules, std::nullopt, 0x30, 7, 0x3B4, 0x0B0C, 0},
      {"Hercules Plus", AdapterKind::kHerculesPlus, std::nullopt, 0x30, 7, 0x3B4, 0x0B0C, 0},
      {"InColor", AdapterKind::kHerculesInColor, std::nullopt, 0x30, 7, 0x3B4, 0x0B0C, 0},
  };
  for (const ProfileCase& c : cases) {
    SCOPED_TRACE(c.name);
    pc::MachineConfig config = WithAdapter(c.adapter);
    config.initial_mode = c.initial_mode;
    RawMachine m(config);
    EXPECT_EQ(m.BdaWord(bda::kEquipmentWord) & 0x30, c.equipment_video);
    EXPECT_EQ(m.Bda(bda::kVideoMode), c.mode);
    EXPECT_EQ(m.BdaWord(bda::kColumns), 80);
    EXPECT_EQ(m.BdaWord(bda::kCrtBasePort), c.crt_port);
    EXPECT_EQ(m.BdaWord(bda::kCursorShape), c.cursor_shape);
    EXPECT_EQ(m.BdaWord(bda::kCursorPositions), 0);
    EXPECT_EQ(m.Bda(bda::kRowsMinusOne), c.rows_byte);
    // Holds for a rows byte of 0 as well, where adding one would give a single row.
    EXPECT_EQ(m.machine().ScreenRows(), 25);
    const pc::Frame frame = m.machine().Snapshot();
    EXPECT_EQ(frame.rows, 25);
    EXPECT_EQ(frame.columns, 80);
  }
}

TEST(BiosDataTest, KeyboardDataStartsEmpty) {
  for (const pc::KeyboardKind keyboard : {pc::KeyboardKind::k101, pc::KeyboardKind::k84}) {
    pc::MachineConfig config;
    config.keyboard = keyboard;
    RawMachine m(config);
    EXPECT_EQ(m.Bda(bda::kKeyboardStatus) & 0x10, keyboard == pc::KeyboardKind::k101 ? 0x10 : 0);
    EXPECT_EQ(m.Bda(bda::kKeyboardFlags), 0);
    EXPECT_EQ(m.Bda(bda::kKeyboardFlags2), 0);
    // Head equal to tail is how the BIOS marks an empty key buffer.
    EXPECT_EQ(m.BdaWord(bda::kBufferHead), bda::kBufferStart);
    EXPECT_EQ(m.BdaWord(bda::kBufferTail), bda::kBufferStart);
  }
}

TEST(BiosDataTest, TickCountStartsAtTheTimeOfDay) {
  RawMachine m;  // the clock starts at 09:05:33
  // The timer ticks 1193182 / 65536, or about 18.2, times a second, so 32733 seconds make about
  // 595954 ticks. The tolerance of one allows for rounding either way.
  const double expected = (9 * 3600 + 5 * 60 + 33) * 1193182.0 / 65536.0;
  EXPECT_NEAR(static_cast<double>(m.machine().memory().ReadDword(bda::kSegment, bda::kTickCount)),
              expected, 1.0);
}

TEST(BiosDataTest, BothTextSegmentsHoldFiftyRowsOfBlanks) {
  RawMachine m;
  for (const uint16_t segment : {pc::kMonochromeVideoSegment, pc::kColourVideoSegment}) {
    for (uint16_t cell = 0; cell < 80 * 50; ++cell) {
      // A cell is two bytes, hence the doubled offset: 20h is the blank and 07h its attribute.
      ASSERT_EQ(m.machine().memory().ReadWord(segment, static_cast<uint16_t>(cell * 2)), 0x0720)
          << "segment " << segment << " cell " << cell;
    }
  }
  for (const pc::Cell& cell : m.machine().Snapshot().cells) EXPECT_EQ(cell, pc::Cell{});
}

TEST(BiosDataTest, RowsByteSetInTheConfiguration) {
  struct Case {
    AdapterKind adapter;
    uint8_t rows_byte;
    int screen_rows;
  };
  // A VGA or EGA byte of 42 gives 43 rows. On the VGA 0 falls back to 25, and on the CGA 7 gives
  // 25 and not 8, though the byte still reads back as configured.
  const Case cases[] = {
      {AdapterKind::kVga, 42, 43}, {AdapterKind::kVga, 49, 50}, {AdapterKind::kEga, 42, 43},
      {AdapterKind::kVga, 0, 25},  {AdapterKind::kCga, 7, 25},  {AdapterKind::kMda, 24, 25},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.rows_byte));
    pc::MachineConfig config = WithAdapter(c.adapter);
    config.bios_rows_byte = c.rows_byte;
    RawMachine m(config);
    EXPECT_EQ(m.Bda(bda::kRowsMinusOne), c.rows_byte);
    EXPECT_EQ(m.machine().ScreenRows(), c.screen_rows);
    EXPECT_EQ(m.machine().Snapshot().rows, c.screen_rows);
  }
}

}  // namespace
}  // namespace quillbex::testing
