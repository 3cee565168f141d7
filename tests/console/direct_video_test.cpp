// Texts straight into video memory, and attribute bytes.

#include "console/direct_video.h"

#include <gtest/gtest.h>

#include "screen_rig.h"

namespace quillbex::console::testing {
namespace {

TEST(MakeAttributeTest, KeepsTheLowBitsOfEachPart) {
  struct Case {
    int16_t foreground, background, intensity, blink;
    int16_t attribute;
  };
  for (const Case& c : {Case{11, 6, 1, 1, 0xEB}, Case{7, 0, 1, 1, 0x8F}, Case{4, 7, 0, 0, 0x74},
                        Case{0, 7, 0, 0, 0x70}, Case{15, 9, 0, 0, 0x17}, Case{1, 14, 0, 0, 0x61},
                        Case{0, 0, 3, 2, 0x08}}) {
    EXPECT_EQ(MakeAttribute(c.foreground, c.background, c.intensity, c.blink), c.attribute)
        << c.foreground << " on " << c.background;
  }
}

TEST(VideoPrintTest, StoresCharacterAndAttributeOnEitherSegment) {
  struct Case {
    pc::AdapterKind adapter;
    uint16_t segment;
    bool waits;
  };
  for (const Case& c :
       {Case{pc::AdapterKind::kVga, 0xB800, true}, Case{pc::AdapterKind::kCga, 0xB800, true},
        Case{pc::AdapterKind::kMda, 0xB000, false}}) {
    ScreenRig rig(quillbex::testing::WithAdapter(c.adapter));
    const uint64_t reads = rig.machine().crt_status_reads();
    VideoPrint(rig.machine(), "AB", 1, 1, 0x1E);
    const pc::Memory& memory = rig.machine().memory();
    EXPECT_EQ(memory.Read(c.segment, 0), 'A');
    EXPECT_EQ(memory.Read(c.segment, 1), 0x1E);
    EXPECT_EQ(memory.Read(c.segment, 2), 'B');
    EXPECT_EQ(memory.Read(c.segment, 3), 0x1E);
    // Two retrace waits for each character, of two reads at least each.
    const uint64_t waited = rig.machine().crt_status_reads() - reads;
    if (c.waits) {
      EXPECT_GE(waited, 8u);
    } else {
      EXPECT_EQ(waited, 0u);
    }
  }
}

TEST(VideoPrintTest, AThirtySixCharacterLineWaitsSeventyTwoRetraces) {
  ScreenRig rig(quillbex::testing::WithAdapter(pc::AdapterKind::kCga));
  const auto before = rig.clock().Uptime();
  VideoPrint(rig.machine(), Text::Repeat(36, 0xC4), 10, 23, 0x6B);
  // 72 scan lines of 63.7 microseconds, 4.6 ms, on the machine's clock, less the 2 ms the
  // beam may still run ahead.
  const auto elapsed = rig.clock().Uptime() - before;
  EXPECT_GE(elapsed.count(), 2);
  EXPECT_LE(elapsed.count(), 6);
  EXPECT_EQ(rig.Characters(10, 23, 36), std::string(36, '\xC4'));
}

TEST(VideoPrintTest, RunsOnIntoTheNextRowAndIgnoresTheEmptyText) {
  ScreenRig rig;
  VideoPrint(rig.machine(), "12345", 1, 79, 0x07);
  EXPECT_EQ(rig.Characters(1, 79, 2), "12");
  EXPECT_EQ(rig.Characters(2, 1, 4), "345 ");
  const uint64_t reads = rig.machine().crt_status_reads();
  VideoPrint(rig.machine(), "", 3, 1, 0x4F);
  EXPECT_EQ(rig.machine().crt_status_reads(), reads);
  EXPECT_EQ(rig.At(3, 1), (pc::Cell{' ', 0x07}));
}

TEST(VideoPrintTest, TicksWaitUntilTheLastAttributeIsStored) {
  ScreenRig rig(quillbex::testing::WithAdapter(pc::AdapterKind::kCga));
  pc::Machine& machine = rig.machine();
  std::vector<uint8_t> last_cell_at_tick;
  machine.SetTimerVector(
      [&](uint64_t) { last_cell_at_tick.push_back(machine.memory().Read(0xB800, 2 * 799 + 1)); });
  // 800 characters on the colour adapter: about 100 ms, so ticks fall due meanwhile.
  VideoPrint(machine, Text::Repeat(800, 'x'), 1, 1, 0x1F);
  // Delivered once interrupts are enabled again after the last byte.
  ASSERT_FALSE(last_cell_at_tick.empty());
  EXPECT_EQ(last_cell_at_tick.front(), 0x1F);
}

}  // namespace
}  // namespace quillbex::console::testing
