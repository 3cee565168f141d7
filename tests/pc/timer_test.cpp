/*
 * Checks how elapsed virtual time becomes timer ticks. A test moves the clock and then lets the
 * machine service its interrupts, or calls Halt, which moves the clock itself. The ticks that fell
 * due show up in the BIOS tick count and in the number handed to the timer handler. Moving the
 * clock alone delivers nothing, so the service has to come before the counts are read.
 */
#include <gtest/gtest.h>

#include <chrono>

#include "raw_machine.h"

namespace quillbex::testing {
namespace {

namespace bda = pc::bda;
using std::chrono::milliseconds;

uint32_t TickCount(RawMachine& m) {
  return m.machine().memory().ReadDword(bda::kSegment, bda::kTickCount);
}

TEST(TimerTest, TicksAboutEighteenPointTwoTimesASecondAndCallsTheUserTimerEachTick) {
  RawMachine m;
  int user_ticks = 0;
  m.machine().SetTimerVector([&](uint64_t ticks) {
    user_ticks += static_cast<int>(ticks);
    EXPECT_TRUE(m.machine().in_interrupt());
  });
  const uint32_t start = TickCount(m);
  m.clock().AdvanceTo(milliseconds(10'000));
  m.machine().ServiceInterrupts();
  EXPECT_EQ(TickCount(m) - start, 182u);  // 10 s x 18.2065
  EXPECT_EQ(user_ticks, 182);
  m.machine().ServiceInterrupts();  // nothing more is due
  EXPECT_EQ(user_ticks, 182);

  // A long wait delivers every tick it missed.
  m.clock().AdvanceTo(milliseconds(3'600'000));
  m.machine().ServiceInterrupts();
  EXPECT_EQ(TickCount(m) - start, 65543u);  // one hour
  EXPECT_EQ(user_ticks, 65543);
}

TEST(TimerTest, HookChainsToTheHandlerItReplaced) {
  RawMachine m;
  int first = 0;
  int second = 0;
  m.machine().SetTimerVector([&](uint64_t ticks) { first += static_cast<int>(ticks); });
  // The old handler is fetched before the hook goes in; fetched afterwards, it would be the hook
  // itself, calling itself without end.
  const pc::TimerHandler previous = m.machine().GetTimerVector();
  m.machine().SetTimerVector([&, previous](uint64_t ticks) {
    second += static_cast<int>(ticks);
    previous(ticks);
  });
  m.clock().AdvanceTo(milliseconds(1000));
  m.machine().ServiceInterrupts();
  EXPECT_EQ(first, 18);
  EXPECT_EQ(second, 18);
}

TEST(TimerTest, TickCountRollsOverAtMidnight) {
  RawMachine m;
  // 0x1800AF is the last count of a day, so a single tick wraps it to 0 and sets the midnight
  // flag.
  m.machine().memory().WriteDword(bda::kSegment, bda::kTickCount, 0x1800AF);
  m.clock().AdvanceTo(milliseconds(60));  // one tick is 54.9 ms
  m.machine().ServiceInterrupts();
  EXPECT_EQ(TickCount(m), 0u);
  EXPECT_EQ(m.Bda(bda::kMidnightFlag), 1);
  m.clock().AdvanceTo(milliseconds(110));
  m.machine().ServiceInterrupts();
  EXPECT_EQ(TickCount(m), 1u);
}

TEST(TimerTest, EachHaltLastsUntilTheNextTick) {
  RawMachine m;
  int ticks = 0;
  m.machine().SetTimerVector([&](uint64_t n) { ticks += static_cast<int>(n); });
  // Halts end on the tick grid: 91 sleeps of 55 ms each would finish at 5005 ms, not 4999.
  for (int i = 1; i <= 91; ++i) {
    m.machine().Halt(pc::WaitKind::kPause, 1);
    ASSERT_EQ(ticks, i);
  }
  // Tick 91 falls due at 4998.2 ms.
  EXPECT_EQ(m.clock().Uptime(), milliseconds(4999));
}

}  // namespace
}  // namespace quillbex::testing
