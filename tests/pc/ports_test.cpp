#include <gtest/gtest.h>

#include "raw_machine.h"

namespace quillbex::testing {
namespace {

using pc::AdapterKind;

TEST(PortsTest, CrtStatusBit0TogglesOnEveryReadAndReadsAreCounted) {
  struct Case {
    AdapterKind adapter;
    uint16_t status_port;
    uint16_t other_port;
  };
  for (const Case& c :
       {Case{AdapterKind::kVga, 0x3DA, 0x3BA}, Case{AdapterKind::kCga, 0x3DA, 0x3BA},
        Case{AdapterKind::kMda, 0x3BA, 0x3DA}}) {
    SCOPED_TRACE(c.status_port);
    RawMachine m(WithAdapter(c.adapter));
    pc::Machine& machine = m.machine();
    const uint8_t first = machine.In(c.status_port) & 0x01;
    for (int i = 1; i < 10; ++i) {
      EXPECT_EQ(machine.In(c.status_port) & 0x01, (first ^ i) & 0x01);
    }
    EXPECT_EQ(machine.crt_status_reads(), 10u);
    machine.In(c.other_port);  // no card answers there
    EXPECT_EQ(machine.crt_status_reads(), 10u);
  }
}

TEST(PortsTest, RetraceWaitsEndAtOnce) {
  RawMachine m;
  pc::Machine& machine = m.machine();
  for (int cell = 0; cell < 100; ++cell) {
    int reads = 0;
    while ((machine.In(0x3DA) & 0x01) != 0) ASSERT_LT(++reads, 3);
    while ((machine.In(0x3DA) & 0x01) == 0) ASSERT_LT(++reads, 3);
  }
  EXPECT_LE(machine.crt_status_reads(), 300u);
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
    int reads = 1;
    while ((m.machine().In(0x3BA) & 0x80) == (first & 0x80)) ASSERT_LT(++reads, 100);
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
