/*
 * Checks how the machine waits for keys and ticks: when a new wait is announced to the terminal,
 * how far the clock moves and when the waiting ends. An empty keyboard read and Halt both hand
 * control to the terminal, which moves the virtual clock on to a deadline or to the next timed
 * key. The RawMachine tests feed scan codes at set times and count the waits begun; the
 * TestMachine tests play a key script.
 */
#include <gtest/gtest.h>

#include <chrono>

#include "pc/bios/keystroke.h"
#include "raw_machine.h"
#include "support/test_machine.h"

namespace quillbex::testing {
namespace {

using pc::WaitKind;
using std::chrono::milliseconds;

TEST(WaitsTest, PollingLoopIsOneWaitAndSleepsUntilAKey) {
  RawMachine m;
  m.terminal().TypeAt(milliseconds(3000), TypedBytes("q"));
  int polls = 0;
  while (!m.machine().keyboard().CheckKey()) ++polls;
  EXPECT_EQ(m.terminal().waits, std::vector<WaitKind>{WaitKind::kKey});
  // The first empty poll yields one tick; the next sleeps until the key.
  EXPECT_EQ(polls, 2);
  EXPECT_EQ(m.clock().Uptime(), milliseconds(3000));
  // Nothing changed on the display: it was drawn once, not once a halt.
  EXPECT_EQ(m.terminal().shows, 1);
}

TEST(WaitsTest, AHaltSleepsForTheTicksAskedAndDeliversThemOnWaking) {
  RawMachine m;
  uint64_t ticks = 0;
  int calls = 0;
  m.machine().SetTimerVector([&](uint64_t n) {
    ticks += n;
    ++calls;
  });
  m.machine().Halt(WaitKind::kPause, 182);  // ten seconds
  EXPECT_EQ(ticks, 182u);
  EXPECT_EQ(calls, 1);
  // Tick 182 falls due at 9996.4 ms, rounded up to the whole millisecond.
  EXPECT_EQ(m.clock().Uptime(), milliseconds(9997));
  // A key typed meanwhile ends the halt early.
  m.terminal().TypeAt(milliseconds(12'000), TypedBytes("k"));
  m.machine().Halt(WaitKind::kPause, 182);
  EXPECT_EQ(m.clock().Uptime(), milliseconds(12'000));
  // By 12 s 218 ticks have come due (12 x 18.2065 = 218.5), 36 of them in the second halt.
  EXPECT_EQ(ticks, 218u);
}

TEST(WaitsTest, AYearLongHaltCostsOneWakeUp) {
  RawMachine m;
  const uint32_t start = m.machine().memory().ReadDword(pc::bda::kSegment, pc::bda::kTickCount);
  uint64_t ticks = 0;
  m.machine().SetTimerVector([&](uint64_t n) { ticks += n; });
  m.terminal().TypeAt(std::chrono::hours(24 * 365), TypedBytes("k"));
  EXPECT_EQ(m.machine().keyboard().ReadKey() & 0xFF, 'k');
  // This needs the full rate of 1193182 / 65536 ticks a second: with 18.2065 the year would come
  // out 392 ticks short.
  EXPECT_EQ(ticks, 574'160'576u);  // 365 days of 18.2065 ticks a second
  // The count went round midnight and goes on from where the time of day is.
  EXPECT_EQ(m.Bda(pc::bda::kMidnightFlag), 1);
  EXPECT_EQ(m.machine().memory().ReadDword(pc::bda::kSegment, pc::bda::kTickCount),
            static_cast<uint32_t>((start + ticks) % 0x1800B0));
}

TEST(WaitsTest, ActivityOrAnotherKindBeginsANewWait) {
  RawMachine m;
  pc::Machine& machine = m.machine();
  machine.Halt(WaitKind::kPause, 1);
  machine.Halt(WaitKind::kPause, 1);
  machine.video().TeletypeOutput('x');
  machine.Halt(WaitKind::kPause, 1);
  machine.Halt(WaitKind::kIdle, 1);
  machine.NoteActivity();
  machine.Halt(WaitKind::kIdle, 1);
  // Five halts make four waits. The second halt repeats the first with nothing in between, while
  // the output, the change to kIdle and NoteActivity each begin another.
  EXPECT_EQ(m.terminal().waits, (std::vector<WaitKind>{WaitKind::kPause, WaitKind::kPause,
                                                       WaitKind::kIdle, WaitKind::kIdle}));
  EXPECT_EQ(m.terminal().last_frame->At(0, 0).character, 'x');
}

TEST(WaitsTest, ServicesCalledByHandlersAreNotActivity) {
  RawMachine m;
  pc::Machine& machine = m.machine();
  machine.SetTimerVector([&](uint64_t) {
    machine.video().SetCursorPosition(1, 1);
    machine.Out(0x61, 0x4C);
  });
  // Each halt delivers a tick and so runs the handler; if its calls counted as activity, there
  // would be more than one wait.
  for (int i = 0; i < 5; ++i) machine.Halt(WaitKind::kPause, 1);
  EXPECT_EQ(m.terminal().waits.size(), 1u);
}

TEST(WaitsTest, ReadKeyWaitsForALateKey) {
  RawMachine m;
  m.terminal().TypeAt(milliseconds(3000), TypedBytes("q"));
  // The high byte is the scan code, 0x10, and the low byte the character, 'q'.
  EXPECT_EQ(m.machine().keyboard().ReadKey(), 0x1071);
  EXPECT_GE(m.clock().Uptime(), milliseconds(3000));
  EXPECT_LT(m.clock().Uptime(), milliseconds(3100));
  EXPECT_EQ(m.terminal().waits, std::vector<WaitKind>{WaitKind::kKey});

  // The key taken was activity: the next read is a new wait.
  m.terminal().TypeAt(milliseconds(4000), TypedBytes("r"));
  EXPECT_EQ(m.machine().keyboard().ReadKey(), 0x1372);
  EXPECT_EQ(m.terminal().waits.size(), 2u);
}

TEST(WaitsTest, KeyboardAsksForAKeyOnlyWhenItsTypeAheadIsEmpty) {
  RawMachine m;
  // RawMachine::Type services the machine, so the key is already in the type-ahead and CheckKey
  // has no need to ask the terminal.
  m.Type(TypedBytes("a"));
  const int before = m.terminal().key_requests;
  EXPECT_TRUE(m.machine().keyboard().CheckKey().has_value());
  EXPECT_EQ(m.terminal().key_requests, before);
  // CheckKey left the key in place; reading it empties the type-ahead, and the next check asks
  // once.
  m.machine().keyboard().ReadKey();
  EXPECT_FALSE(m.machine().keyboard().CheckKey().has_value());
  EXPECT_EQ(m.terminal().key_requests, before + 1);
}

TEST(WaitsTest, ScriptedPollingEndsWhenTheScriptIsUsedUp) {
  TestMachineOptions options;
  options.keys = "<wait 2>y";
  TestMachine t(options);
  std::optional<uint16_t> key;
  while (!(key = t.machine().keyboard().CheckKey())) {
  }
  EXPECT_EQ(*key & 0xFF, 'y');
  EXPECT_GE(t.clock().Uptime(), milliseconds(2000));
  // The y is still in the type-ahead and has to be taken before a check can find both it and the
  // script empty.
  t.machine().keyboard().ReadKey();
  EXPECT_THROW(t.machine().keyboard().CheckKey(), pc::ScriptExhausted);
}

}  // namespace
TEST(WaitsTest, AScriptedYearLongWaitJumpsTheVirtualClock) {
  TestMachineOptions options;
  // The script counts its waits in seconds: 31536000 = 365 x 86400.
  options.keys = "<wait 31536000>k";
  TestMachine t(options);
  EXPECT_EQ(t.machine().keyboard().ReadKey() & 0xFF, 'k');
  EXPECT_EQ(t.clock().Uptime(), std::chrono::hours(24 * 365));
  EXPECT_EQ(t.machine().kernel().Now().year, 2027);
}

TEST(WaitsTest, AKeyTypedAtOnceStillFollowsTheBeginningOfAWait) {
  // A scripted person types when the program asks: the transcript shows the screen at each
  // read, though no time passes.
  TestMachineOptions options;
  options.keys = "ab";
  TestMachine m(options);
  pc::KeyboardBios& keyboard = m.machine().keyboard();
  EXPECT_EQ(keyboard.ReadKey() & 0xFF, 'a');
  EXPECT_TRUE(keyboard.CheckKey().has_value());  // b came with the poll: no second wait
  EXPECT_EQ(keyboard.ReadKey() & 0xFF, 'b');
  const std::string transcript = m.transcript();
  size_t entries = 0;
  for (size_t at = transcript.find("=== key"); at != std::string::npos;
       at = transcript.find("=== key", at + 1)) {
    ++entries;
  }
  EXPECT_EQ(entries, 2u) << transcript;
  EXPECT_EQ(m.clock().Uptime(), milliseconds(0));
}

}  // namespace quillbex::testing
