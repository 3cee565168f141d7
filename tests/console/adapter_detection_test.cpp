// The adapter class of every adapter profile, and the Hercules probe.

#include "console/adapter_detection.h"

#include <gtest/gtest.h>

#include <optional>

#include "screen_rig.h"

namespace quillbex::console::testing {
namespace {

// The default switches 0x09 describe a colour display: 0x09 / 2 is 4, while only 2 and 5 mean
// monochrome. The mode 7 EGA case passes 0x0B instead, and 0x0B / 2 is 5.
pc::MachineConfig Profile(pc::AdapterKind adapter, std::optional<uint8_t> mode = std::nullopt,
                          uint8_t ega_switches = 0x09) {
  pc::MachineConfig config;
  config.adapter = adapter;
  config.initial_mode = mode;
  config.ega_switches = ega_switches;
  return config;
}

TEST(DetectAdapterTest, EveryProfileGivesItsClass) {
  struct Case {
    const char* name;
    pc::MachineConfig config;
    int16_t adapter_class;
  };
  for (const Case& c : {Case{"vga", Profile(pc::AdapterKind::kVga), 3},
                        Case{"vga in mode 7", Profile(pc::AdapterKind::kVga, 7), 0},
                        Case{"mcga", Profile(pc::AdapterKind::kMcga), 2},
                        Case{"cga", Profile(pc::AdapterKind::kCga), -1},
                        Case{"mda", Profile(pc::AdapterKind::kMda), 0},
                        Case{"hercules", Profile(pc::AdapterKind::kHercules), 128},
                        Case{"hercules-plus", Profile(pc::AdapterKind::kHerculesPlus), 144},
                        Case{"incolor", Profile(pc::AdapterKind::kHerculesInColor), 208},
                        Case{"ega in mode 7", Profile(pc::AdapterKind::kEga, 7, 0x0B), 0}}) {
    // Each case gets a fresh probe, because a probe remembers a card it has found and would give
    // that answer for the next machine too.
    SCOPED_TRACE(c.name);
    ScreenRig rig(c.config);
    HerculesProbe probe;
    EXPECT_EQ(DetectAdapter(rig.machine(), probe), c.adapter_class);
  }
}

TEST(DetectAdapterTest, AnEgaIsClassOneUnlessItsSwitchesNameAMonochromeDisplay) {
  for (uint8_t switches = 0; switches < 16; ++switches) {
    SCOPED_TRACE(static_cast<int>(switches));
    // Integer division drops the lowest switch, so settings 4, 5, 10 and 11 name a monochrome
    // display and the other twelve do not.
    const bool monochrome_display = switches / 2 == 2 || switches / 2 == 5;
    ScreenRig rig(Profile(pc::AdapterKind::kEga, 3, switches));
    HerculesProbe probe;
    EXPECT_EQ(DetectAdapter(rig.machine(), probe), monochrome_display ? -1 : 1);
    const EgaAnswer ega = EgaInfo(rig.machine());
    EXPECT_EQ(ega.memory_kb, 256);
  }
  // Without an EGA both fields must come back as zero, so a caller can tell the absence from the
  // answer alone.
  ScreenRig cga(Profile(pc::AdapterKind::kCga));
  const EgaAnswer none = EgaInfo(cga.machine());
  EXPECT_EQ(none.memory_kb, 0);
  EXPECT_EQ(none.entry, 0);
}

TEST(HerculesProbeTest, AFoundCardIsRememberedAndItsSecondPageSwitchedOff) {
  ScreenRig rig(Profile(pc::AdapterKind::kHercules));
  // Both bits are set first, so that the probe has bit 1 to clear and bit 0 to keep: 0x03 becomes
  // 0x01.
  rig.machine().Out(0x3BF, 0x03);
  HerculesProbe probe;
  EXPECT_EQ(probe.Probe(rig.machine()), 128);
  EXPECT_EQ(rig.machine().In(0x3BF), 0x01);  // bit 1 cleared, bit 0 kept
  // Bit 1 is set again as a marker. A second full probe would clear it, so reading 0x03 at the end
  // shows that the remembered answer was used.
  rig.machine().Out(0x3BF, 0x03);
  const uint64_t reads = rig.machine().crt_status_reads();
  EXPECT_EQ(probe.Probe(rig.machine()), 128);
  EXPECT_EQ(rig.machine().crt_status_reads(), reads);  // no port touched the second time
  EXPECT_EQ(rig.machine().In(0x3BF), 0x03);
}

TEST(HerculesProbeTest, NoCardMeansAFullProbeEveryTime) {
  ScreenRig rig(Profile(pc::AdapterKind::kMda));
  HerculesProbe probe;
  // The second round must cost as many status reads as the first, since a negative result is not
  // remembered. The counter runs on, so each round measures a difference.
  for (int call = 0; call < 2; ++call) {
    const uint64_t reads = rig.machine().crt_status_reads();
    EXPECT_EQ(probe.Probe(rig.machine()), 0);
    EXPECT_EQ(rig.machine().crt_status_reads() - reads, 32769u);
  }
}

}  // namespace
}  // namespace quillbex::console::testing
