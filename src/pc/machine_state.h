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
  // The adapter's timing for crt_timing_scan_lines, kept from one status read to the next.
  CrtTiming crt_timing;
  int crt_timing_scan_lines = 0;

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
  int scan_lines = 400;      // of the current mode
  int vga_scan_lines = 400;  // selected for the next mode set (VGA)
};

}  // namespace quillbex::pc
