// Pauses and key polls.

#include <gtest/gtest.h>

#include <string>

#include "console/console.h"
#include "console/keyboard_control.h"
#include "console_rig.h"

namespace quillbex::console {
namespace {

// Measures pauses in ticks of the machine's BIOS timer counter and checks which keys end them. In
// a script, a wait entry holds back the following keys for that many seconds. Pause tests compare
// the counter before and after the call, and a ReadLine afterwards shows whether the key that
// ended the pause was kept. PollKey, by contrast, takes the key it returns.
uint32_t TickCount(pc::Machine& machine) {
  return machine.memory().ReadDword(pc::bda::kSegment, pc::bda::kTickCount);
}

class PauseLength : public ::testing::TestWithParam<std::pair<int, uint32_t>> {};

TEST_P(PauseLength, Is18TicksASecondPlusOneInFive) {
  const auto [seconds, ticks] = GetParam();
  ConsoleRig rig;
  const uint32_t before = TickCount(rig.machine());
  rig.console().Pause(seconds);
  EXPECT_EQ(TickCount(rig.machine()) - before, ticks) << seconds << " s";
}

// The counts are 18.2 ticks a second rounded to the nearest tick: 3 seconds make 54.6, hence 55,
// and 8 make 145.6, hence 146. A negative length does not wait.
INSTANTIATE_TEST_SUITE_P(Seconds, PauseLength,
                         ::testing::Values(std::pair{1, 18u}, std::pair{2, 36u}, std::pair{3, 55u},
                                           std::pair{8, 146u}, std::pair{-1, 0u}));

TEST(PauseTest, AKeyEndsItAndStaysForTheNextReadLine) {
  ConsoleRig rig("<wait 1>x<Enter>");
  const uint32_t before = TickCount(rig.machine());
  rig.console().Pause(5);
  const uint32_t waited = TickCount(rig.machine()) - before;
  EXPECT_GE(waited, 18u);
  // The full five seconds would be 91 ticks, so a bound of 20 shows that the key cut the wait
  // short.
  EXPECT_LE(waited, 20u);
  EXPECT_EQ(rig.console().ReadLine("").Bytes(), "x");
}

TEST(PauseTest, AShiftKeyAloneEndsIt) {
  ConsoleRig rig("<wait 2><Shift>ab<Enter>");
  const uint32_t before = TickCount(rig.machine());
  rig.console().Pause(10);
  EXPECT_LE(TickCount(rig.machine()) - before, 38u);
  // Shift ends the pause without typing anything, so the line holds only the two letters that
  // follow.
  EXPECT_EQ(rig.console().ReadLine("").Bytes(), "ab");
}

TEST(PauseTest, AKeyDueAfterThePauseDoesNotShortenIt) {
  ConsoleRig rig("<wait 3>a<Enter>");
  const uint32_t before = TickCount(rig.machine());
  rig.console().Pause(2);
  EXPECT_EQ(TickCount(rig.machine()) - before, 36u);
  EXPECT_EQ(rig.console().ReadLine("").Bytes(), "a");
}

TEST(PauseTest, ATrappedKeyEndsItAndIsNotTyped) {
  ConsoleRig rig("<wait 1><Ctrl-Break>z<Enter>");
  int served = 0;
  TrapBreakKeys(rig.console(), [&served] { ++served; });
  const uint32_t before = TickCount(rig.machine());
  rig.console().Pause(5);
  // The trapped key ends the pause after about one second, but its handler has not run yet and z
  // still waits in the script.
  EXPECT_LE(TickCount(rig.machine()) - before, 20u);
  EXPECT_EQ(rig.console().ReadLine("").Bytes(), "z");
  EXPECT_EQ(served, 1);  // served at the start of ReadLine
}

TEST(PauseTest, ZeroWaitsForAKeyWithoutLimit) {
  ConsoleRig rig("<wait 100>q<Enter>");
  const uint32_t before = TickCount(rig.machine());
  rig.console().Pause(0);
  // 100 seconds at 18.2 ticks each make 1820.
  EXPECT_GE(TickCount(rig.machine()) - before, 1820u);
  EXPECT_EQ(rig.console().ReadLine("").Bytes(), "q");
}

TEST(PauseTest, ZeroTakesTheNextUntimedKeyAtOnce) {
  ConsoleRig rig("q<Enter>");
  rig.console().Pause(0);
  EXPECT_EQ(rig.console().ReadLine("").Bytes(), "q");
}

TEST(PauseTest, ZeroWithNoKeysLeftEndsAHeadlessRun) {
  ConsoleRig rig;
  // With no limit and no key to come, the pause could never end; the exception keeps the test from
  // hanging.
  EXPECT_THROW(rig.console().Pause(0), pc::ScriptExhausted);
}

TEST(PollKeyTest, GivesOneOrTwoBytesAndTakesTheKey) {
  ConsoleRig rig("a<Enter><F1><Left><Ctrl-Right>");
  EXPECT_EQ(rig.console().PollKey().Bytes(), "a");
  EXPECT_EQ(rig.console().PollKey().Bytes(), "\r");
  // The length is given because a string built from the bare literal would stop at the leading
  // zero byte and come out empty.
  EXPECT_EQ(rig.console().PollKey().Bytes(), std::string("\0\x3B", 2));
  EXPECT_EQ(rig.console().PollKey().Bytes(), std::string("\0\x4B", 2));
  EXPECT_EQ(rig.console().PollKey().Bytes(), std::string("\0\x74", 2));
}

TEST(PollKeyTest, GivesTheEmptyTextUntilAKeyComesAndAPollingLoopSleeps) {
  ConsoleRig rig("<wait 100>k");
  int polls = 0;
  Text key;
  while ((key = rig.console().PollKey()).Empty()) ++polls;
  EXPECT_EQ(key.Bytes(), "k");
  // The first empty poll yields a tick; the loop then sleeps until the key, not a poll a tick.
  EXPECT_GE(polls, 1);
  EXPECT_LE(polls, 3);
  // The clock shows that these few polls spanned the whole wait.
  EXPECT_GE(rig.test_machine().clock().Uptime(), std::chrono::seconds(100));
}

}  // namespace
}  // namespace quillbex::console
