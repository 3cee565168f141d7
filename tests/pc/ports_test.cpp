#include <gtest/gtest.h>

#include "raw_machine.h"

namespace quillbex::testing {
namespace {

using pc::AdapterKind;

// Waits for a new horizontal retrace as the system does: while bit 0 is set, then while it is
// clear. Returns the reads it took.
int WaitForRetrace(pc::Machine& machine, uint16_t port) {
  int reads = 0;
  while ((machine.In(port) & 0x01) != 0) ++reads;
  while ((machine.In(port) & 0x01) == 0) ++reads;
  return reads + 2;
}

TEST(PortsTest, RetraceWaitsLastAScanLineOnTheMachinesClock) {
  struct Case {
    AdapterKind adapter;
    uint16_t status_port;
    double line_us;
    double frame_per_display;  // lines of a frame for each displayed line
  };
  for (const Case& c : {Case{AdapterKind::kVga, 0x3DA, 31.78, 449.0 / 400},
                        Case{AdapterKind::kCga, 0x3DA, 63.70, 262.0 / 200},
                        Case{AdapterKind::kMda, 0x3BA, 54.26, 370.0 / 350}}) {
    SCOPED_TRACE(c.status_port);
    RawMachine m(WithAdapter(c.adapter));
    pc::Machine& machine = m.machine();
    WaitForRetrace(machine, c.status_port);  // in step with the beam from here on
    const uint64_t reads_before = machine.crt_status_reads();
    const auto before = m.clock().Uptime();
    constexpr int kWaits = 2000;
    for (int i = 0; i < kWaits; ++i) WaitForRetrace(machine, c.status_port);
    // Every wait ends at the start of the next line, or after the vertical retrace: the clock
    // has moved by that many lines, give or take the few milliseconds the beam runs ahead.
    const double elapsed_ms = static_cast<double>((m.clock().Uptime() - before).count());
    const double lines_ms = kWaits * c.line_us / 1000.0;
    EXPECT_GE(elapsed_ms, lines_ms - 3.0);
    EXPECT_LE(elapsed_ms, lines_ms * c.frame_per_display + 3.0);
    EXPECT_GE(machine.crt_status_reads() - reads_before, 2u * kWaits);
    const uint64_t counted = machine.crt_status_reads();
    machine.In(c.status_port == 0x3DA ? 0x3BA : 0x3DA);  // no card answers there
    EXPECT_EQ(machine.crt_status_reads(), counted);
  }
}

TEST(PortsTest, TheMachinesOwnRetraceWaitReadsAsTheWaitThroughThePortDoes) {
  // Two machines alike, interrupts off: one waits through the port, read by read, the other
  // through the machine's own wait; after each wait both have read as often, their clocks
  // agree, and the port reads the same from both.
  for (const AdapterKind adapter : {AdapterKind::kVga, AdapterKind::kCga, AdapterKind::kMda}) {
    SCOPED_TRACE(static_cast<int>(adapter));
    RawMachine through_port(WithAdapter(adapter));
    RawMachine own_wait(WithAdapter(adapter));
    const uint16_t port = adapter == AdapterKind::kMda ? 0x3BA : 0x3DA;
    through_port.machine().DisableInterrupts();
    own_wait.machine().DisableInterrupts();
    for (int i = 0; i < 3000; ++i) {
      WaitForRetrace(through_port.machine(), port);
      own_wait.machine().AwaitNewRetrace(port);
      ASSERT_EQ(own_wait.machine().crt_status_reads(), through_port.machine().crt_status_reads())
          << i;
      ASSERT_EQ(own_wait.clock().Uptime(), through_port.clock().Uptime()) << i;
      if (i % 7 == 0) {  // reads in between, landing anywhere in the line
        for (int read = 0; read < i % 5; ++read) {
          ASSERT_EQ(own_wait.machine().In(port), through_port.machine().In(port)) << i;
        }
      }
    }
  }
}

TEST(PortsTest, VerticalRetraceShowsInBit3OncePerFrame) {
  RawMachine m;
  pc::Machine& machine = m.machine();
  int starts = 0;
  bool before = (machine.In(0x3DA) & 0x08) != 0;
  // 100 ms of beam time at 4 microseconds a read: seven frames at 70 Hz.
  for (int i = 0; i < 25'000; ++i) {
    const uint8_t status = machine.In(0x3DA);
    const bool now = (status & 0x08) != 0;
    if (now && !before) ++starts;
    if (now) {
      ASSERT_NE(status & 0x01, 0);  // the display is blanked meanwhile
    }
    before = now;
  }
  EXPECT_GE(starts, 6);
  EXPECT_LE(starts, 8);
}

TEST(PortsTest, TicksWaitWhileInterruptsAreDisabled) {
  RawMachine m;
  pc::Machine& machine = m.machine();
  int ticks = 0;
  machine.SetTimerVector([&ticks](uint64_t n) { ticks += static_cast<int>(n); });
  {
    pc::InterruptsDisabled cli(machine);
    // About 110 ms of retrace waits: two ticks fall due, none is delivered.
    for (int i = 0; i < 3500; ++i) WaitForRetrace(machine, 0x3DA);
    EXPECT_EQ(ticks, 0);
    EXPECT_FALSE(machine.interrupts_enabled());
    cli.Enable();  // what fell due comes at once
    EXPECT_GE(ticks, 1);
  }
  EXPECT_TRUE(machine.interrupts_enabled());
  { pc::InterruptsDisabled left_by_an_exception(machine); }
  EXPECT_TRUE(machine.interrupts_enabled());
}

TEST(PortsTest, StatusPortFollowsTheModeOnVga) {
  RawMachine m;
  m.machine().video().SetMode(7);
  m.machine().In(0x3BA);
  m.machine().In(0x3DA);
  EXPECT_EQ(m.machine().crt_status_reads(), 1u);
}

TEST(PortsTest, HerculesStatusShowsVerticalSyncAndCardIdentification) {
  struct Case {
    AdapterKind adapter;
    uint8_t id_bits;
  };
  for (const Case& c : {Case{AdapterKind::kHercules, 0x00}, Case{AdapterKind::kHerculesPlus, 0x10},
                        Case{AdapterKind::kHerculesInColor, 0x50}}) {
    SCOPED_TRACE(static_cast<int>(c.adapter));
    RawMachine m(WithAdapter(c.adapter));
    const uint8_t first = m.machine().In(0x3BA);
    EXPECT_EQ(first & 0x70, c.id_bits);
    // The sync comes once a frame of 20 ms: 5000 reads of 4 microseconds.
    int reads = 1;
    while ((m.machine().In(0x3BA) & 0x80) == (first & 0x80)) ASSERT_LT(++reads, 5100);
    EXPECT_GE(m.machine().crt_status_reads(), 2u);
    // The configuration switch is kept.
    m.machine().Out(0x3BF, 0x03);
    EXPECT_EQ(m.machine().In(0x3BF), 0x03);
  }
}

TEST(PortsTest, PlainMonochromeAdapterHasSteadyBit7) {
  RawMachine m(WithAdapter(AdapterKind::kMda));
  const uint8_t first = m.machine().In(0x3BA) & 0x80;
  for (int i = 0; i < 40000; ++i) ASSERT_EQ(m.machine().In(0x3BA) & 0x80, first);
}

TEST(PortsTest, EndOfInterruptIsCountedForCommand20hOnly) {
  RawMachine m;
  m.machine().Out(0x20, 0x20);
  m.machine().Out(0x20, 0x61);  // a specific end-of-interrupt for the keyboard
  m.machine().Out(0x21, 0x20);
  EXPECT_EQ(m.machine().end_of_interrupts(), 1u);
}

}  // namespace
}  // namespace quillbex::testing
