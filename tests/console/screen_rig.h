#pragma once

// A machine for the screen services' tests: a raw terminal that keeps every frame it is
// shown, so that the drawings of an animation can be looked at one by one.

#include <string>
#include <vector>

#include "pc/machine.h"
#include "pc/raw_machine.h"

namespace quillbex::console::testing {

class FrameKeepingTerminal : public quillbex::testing::RawTerminal {
 public:
  using RawTerminal::RawTerminal;
  void Show(const pc::Frame& frame) override {
    RawTerminal::Show(frame);
    frames.push_back(frame);
  }
  std::vector<pc::Frame> frames;
};

class ScreenRig {
 public:
  explicit ScreenRig(pc::MachineConfig config = {});
  pc::Machine& machine() { return *machine_; }
  FrameKeepingTerminal& terminal() { return terminal_; }
  host::VirtualClock& clock() { return clock_; }
  // The character and attribute at a row and column (from 1) of the screen now.
  pc::Cell At(int row, int column) const;
  // The characters of a row from `column` on, `count` of them.
  std::string Characters(int row, int column, int count) const;

 private:
  quillbex::testing::TempDir drive_;
  host::VirtualClock clock_{pc::DosDateTime{2026, 12, 22, 9, 5, 33, 0}};
  host::MemoryClockStore store_;
  FrameKeepingTerminal terminal_{clock_};
  std::unique_ptr<pc::Machine> machine_;
};

// The characters of a frame's row from `column` (from 1) on.
std::string FrameCharacters(const pc::Frame& frame, int row, int column, int count);

}  // namespace quillbex::console::testing
