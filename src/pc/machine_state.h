#pragma once

// The machine's inner state, shared by the machine and its BIOS services.

#include <cstdint>
#include <map>

#include "pc/bios/adapter_profile.h"
#include "pc/bios/keyboard_handler.h"
#include "pc/board/crt_timing.h"
#include "pc/machine.h"

namespace quillbex::pc {

struct Machine::State {
  explicit State(Machine& machine, const MachineConfig& config)
      : profile(AdapterProfile::For(config)), keyboard_handler(machine) {}

  AdapterProfile profile;
  BiosKeyboardHandler keyboard_handler;
  std::map<uint8_t, InterruptHandler> vectors;
  TimerHandler user_timer;
  CriticalErrorHandler critical_error;

  // Ports.
  uint8_t keyboard_data = 0;      // 60h
  uint8_t system_control = 0x4C;  // 61h
  uint8_t hercules_config = 0;    // 3BFh
  CrtBeam beam;                   // where the CRT status register's beam is
  CrtTiming crt_timing;           // the adapter's line timing in the current mode

  // Interrupts (the processor's interrupt flag).
  bool interrupts_enabled = true;

  // Timer.
  uint64_t ticks_delivered = 0;  // ticks since the machine was switched on

  // The display version (Memory::display_version) last shown on the terminal.
  uint64_t shown_display_version = UINT64_MAX;

  // Waiting: a wait lasts from one halt to the next activity.
  bool waiting = false;
  WaitKind wait_kind = WaitKind::kIdle;

  // Video.
  uint8_t mode = 3;
  int rows = 25;
  int scan_lines = 400;      // of the current mode: set through SetScanLines
  int vga_scan_lines = 400;  // selected for the next mode set (VGA)

  // The current mode's scan lines, and with them the line timing that the CRT status port
  // reads, worked out once per mode set rather than at every read.
  void SetScanLines(int lines) {
    scan_lines = lines;
    crt_timing = profile.Timing(lines);
  }
};

}  // namespace quillbex::pc
