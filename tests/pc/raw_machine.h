#pragma once

// A machine whose terminal is fed raw scan code bytes by the test, with a virtual clock. Bytes
// handed to Type() arrive at the next service; bytes handed to TypeAt() once the clock reaches
// their time. Waiting for a key that can never come fails the test instead of hanging it.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <deque>
#include <memory>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "host/clock_store.h"
#include "host/virtual_clock.h"
#include "pc/bios/keystroke.h"
#include "pc/machine.h"
#include "support/test_machine.h"

namespace quillbex::testing {

class RawTerminal : public pc::Terminal {
 public:
  explicit RawTerminal(host::VirtualClock& clock) : clock_(clock) {}

  void Type(const std::vector<uint8_t>& bytes) {
    pending_.insert(pending_.end(), bytes.begin(), bytes.end());
  }
  void TypeAt(pc::Clock::Duration when, std::vector<uint8_t> bytes) {
    timed_.push_back({when, std::move(bytes)});
  }

  void Show(const pc::Frame& frame) override {
    ++shows;
    last_frame = frame;
  }
  void BeginWait(const pc::Frame& frame, pc::WaitKind kind) override {
    waits.push_back(kind);
    last_frame = frame;
  }
  // Hands over whatever it was given, room or not: the type-ahead can overflow as on the
  // hardware.
  std::vector<uint8_t> TakeTypedBytes(pc::KeyIntake intake) override {
    if (intake == pc::KeyIntake::kWanted) ++key_requests;
    while (!timed_.empty() && timed_.front().first <= clock_.Uptime()) {
      Type(timed_.front().second);
      timed_.pop_front();
    }
    return std::exchange(pending_, {});
  }
  void WaitUntil(pc::Clock::Duration deadline, pc::WaitKind kind) override {
    if (!timed_.empty()) deadline = std::min(deadline, timed_.front().first);
    if ((kind == pc::WaitKind::kKey || deadline == kForever) && pending_.empty() &&
        timed_.empty()) {
      if (++hopeless_key_waits > 10000 || deadline == kForever) throw pc::ScriptExhausted();
    } else {
      hopeless_key_waits = 0;
    }
    if (deadline != kForever) clock_.AdvanceTo(deadline);
  }
  void Beep() override { ++beeps; }
  void Finish(const pc::Frame& frame) override { last_frame = frame; }

  int shows = 0;
  int beeps = 0;
  int key_requests = 0;
  int hopeless_key_waits = 0;
  std::vector<pc::WaitKind> waits;
  std::optional<pc::Frame> last_frame;

 private:
  host::VirtualClock& clock_;
  std::vector<uint8_t> pending_;
  std::deque<std::pair<pc::Clock::Duration, std::vector<uint8_t>>> timed_;
};

class RawMachine {
 public:
  explicit RawMachine(pc::MachineConfig config = {})
      : clock_(pc::DosDateTime{2026, 12, 22, 9, 5, 33, 0}), terminal_(clock_) {
    pc::DosConfig dos;
    dos.drives['C'] = drive_.path();
    machine_ = std::make_unique<pc::Machine>(config, terminal_, clock_, store_, std::move(dos));
  }

  pc::Machine& machine() { return *machine_; }
  RawTerminal& terminal() { return terminal_; }
  host::VirtualClock& clock() { return clock_; }

  // Types the bytes and lets the machine take them.
  void Type(const std::vector<uint8_t>& bytes) {
    terminal_.Type(bytes);
    machine_->ServiceInterrupts();
  }
  void Press(const pc::Keystroke& key) { Type(pc::ScanBytes(key)); }

  uint8_t Bda(uint16_t offset) const { return machine_->memory().Read(pc::bda::kSegment, offset); }
  uint16_t BdaWord(uint16_t offset) const {
    return machine_->memory().ReadWord(pc::bda::kSegment, offset);
  }
  void SetBda(uint16_t offset, uint8_t value) {
    machine_->memory().Write(pc::bda::kSegment, offset, value);
  }

  // The keys in the type-ahead, oldest first, without taking them.
  std::vector<uint16_t> BufferedKeys() const {
    std::vector<uint16_t> keys;
    for (uint16_t at = BdaWord(pc::bda::kBufferHead); at != BdaWord(pc::bda::kBufferTail);
         at = at + 2 >= pc::bda::kBufferEnd ? pc::bda::kBufferStart
                                            : static_cast<uint16_t>(at + 2)) {
      keys.push_back(BdaWord(at));
    }
    return keys;
  }

 private:
  TempDir drive_;
  host::VirtualClock clock_;
  host::MemoryClockStore store_;
  RawTerminal terminal_;
  std::unique_ptr<pc::Machine> machine_;
};

// The keystroke that types the character on a US keyboard.
inline pc::Keystroke CharacterKey(char c) {
  pc::Keystroke key;
  EXPECT_TRUE(pc::KeystrokeForCharacter(static_cast<uint8_t>(c), key)) << c;
  return key;
}

// The scan code bytes that type the text.
inline std::vector<uint8_t> TypedBytes(std::string_view text) {
  std::vector<uint8_t> bytes;
  for (const char c : text) {
    const std::vector<uint8_t> key = pc::ScanBytes(CharacterKey(c));
    bytes.insert(bytes.end(), key.begin(), key.end());
  }
  return bytes;
}

inline pc::MachineConfig WithAdapter(pc::AdapterKind adapter) {
  pc::MachineConfig config;
  config.adapter = adapter;
  return config;
}

}  // namespace quillbex::testing
