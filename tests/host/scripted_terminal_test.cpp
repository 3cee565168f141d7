/*
 * Drives a ScriptedTerminal from short key scripts under a virtual clock, so that waits of many
 * seconds pass at once. The tests play the program's part: they ask for typed bytes, saying how
 * much a key is wanted, and wait for a key, a pause or idleness. What the terminal hands out
 * depends on both the clock and the kind of request. Frames given to it end up as entries in the
 * transcript stream.
 */
#include "host/scripted_terminal.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sstream>

namespace quillbex::host {
namespace {

using std::chrono::milliseconds;
using Bytes = std::vector<uint8_t>;

// Scan codes for press and release; the release is the press code with bit 0x80 set (0x1E, 0x9E).
const Bytes kA = {0x1E, 0x9E};
const Bytes kB = {0x30, 0xB0};

class ScriptedTerminalTest : public ::testing::Test {
 protected:
  void Load(std::string_view script) {
    terminal_ = std::make_unique<ScriptedTerminal>(ParseKeyScript(script, pc::KeyboardKind::k101),
                                                   clock_, &transcript_);
  }
  // The clock and the stream stand before terminal_, which is given both, so they are destroyed
  // after it.
  VirtualClock clock_{pc::DosDateTime{2026, 12, 22, 9, 5, 33, 0}};
  std::ostringstream transcript_;
  std::unique_ptr<ScriptedTerminal> terminal_;
};

TEST_F(ScriptedTerminalTest, UntimedKeysComeOneAtATimeWhenTheProgramWantsOne) {
  Load("ab");
  // Mere room for a key does not release an untimed one; the program has to want it.
  EXPECT_TRUE(terminal_->TakeTypedBytes(pc::KeyIntake::kRoom).empty());
  EXPECT_EQ(terminal_->TakeTypedBytes(pc::KeyIntake::kWanted), kA);
  EXPECT_EQ(terminal_->TakeTypedBytes(pc::KeyIntake::kWanted), kB);
  EXPECT_TRUE(terminal_->TakeTypedBytes(pc::KeyIntake::kWanted).empty());
  EXPECT_TRUE(terminal_->script_used_up());
}

TEST_F(ScriptedTerminalTest, TimedKeyFallsDueAfterItsWaitWhateverTheProgramDoes) {
  Load("a<wait 2>b");
  terminal_->WaitUntil(milliseconds(3000), pc::WaitKind::kPause);  // nothing timed yet
  EXPECT_EQ(clock_.Uptime(), milliseconds(3000));
  EXPECT_EQ(terminal_->TakeTypedBytes(pc::KeyIntake::kWanted), kA);  // typed at 3 s
  EXPECT_TRUE(terminal_->TakeTypedBytes(pc::KeyIntake::kWanted).empty());
  // The wait counts from the previous key: the pause ends early, at 5 s.
  terminal_->WaitUntil(milliseconds(60000), pc::WaitKind::kPause);
  EXPECT_EQ(clock_.Uptime(), milliseconds(5000));
  // A timed key that is due comes even when there is only room for it, unlike the untimed ones.
  EXPECT_EQ(terminal_->TakeTypedBytes(pc::KeyIntake::kRoom), kB);
}

TEST_F(ScriptedTerminalTest, WaitingForAKeyWithNothingLeftEndsTheScript) {
  Load("a<wait 1>");
  EXPECT_EQ(terminal_->TakeTypedBytes(pc::KeyIntake::kWanted), kA);
  // The bare wait runs from the key typed at 0 s, so it ends this wait at 1 s and not at 10 s.
  terminal_->WaitUntil(milliseconds(10000), pc::WaitKind::kKey);
  EXPECT_EQ(clock_.Uptime(), milliseconds(1000));
  EXPECT_TRUE(terminal_->TakeTypedBytes(pc::KeyIntake::kWanted).empty());  // the bare wait passes
  EXPECT_TRUE(terminal_->script_used_up());
  terminal_->WaitUntil(milliseconds(4000), pc::WaitKind::kPause);  // a pause still passes
  EXPECT_EQ(clock_.Uptime(), milliseconds(4000));
  // With the script used up, only a pause can still end by itself. Waiting for a key or idling
  // would go on for ever, so both throw.
  EXPECT_THROW(terminal_->WaitUntil(milliseconds(5000), pc::WaitKind::kKey), pc::ScriptExhausted);
  EXPECT_THROW(terminal_->WaitUntil(milliseconds(5000), pc::WaitKind::kIdle), pc::ScriptExhausted);
}

TEST_F(ScriptedTerminalTest, AnIdleProgramGetsTheNextUntimedKeyTyped) {
  Load("a");
  // Idling counts as wanting a key: afterwards kRoom is enough to get the untimed `a`.
  terminal_->WaitUntil(milliseconds(55), pc::WaitKind::kIdle);
  EXPECT_EQ(terminal_->TakeTypedBytes(pc::KeyIntake::kRoom), kA);
}

TEST_F(ScriptedTerminalTest, TranscriptHasAnEntryPerWaitAndOneAtTheEnd) {
  Load("");
  pc::Frame frame;
  frame.rows = 2;
  frame.columns = 4;
  frame.cells.assign(8, pc::Cell{});
  frame.cells[0].character = 'H';
  frame.dos_time = {2026, 12, 22, 9, 5, 33, 0};
  terminal_->BeginWait(frame, pc::WaitKind::kKey);
  terminal_->BeginWait(frame, pc::WaitKind::kPause);
  terminal_->Finish(frame);
  EXPECT_EQ(transcript_.str(),
            "=== key 2026-12-22 09:05:33 cursor 1,1\nH\n\n"
            "=== pause 2026-12-22 09:05:33 cursor 1,1\nH\n\n"
            "=== end 2026-12-22 09:05:33 cursor 1,1\nH\n\n");
  EXPECT_TRUE(terminal_->last_frame().has_value());
}

}  // namespace
}  // namespace quillbex::host
