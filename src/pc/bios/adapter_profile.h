#pragma once

// What a display adapter can do, as far as the video BIOS and the CRT ports show it: which text
// modes it takes, whether its BIOS keeps the row count at 0040:0084 and loads the 8x8 font,
// its scan lines, and the answers of the Hercules-type status port.

#include <cstdint>
#include <optional>

#include "pc/board/crt_timing.h"
#include "pc/machine.h"

namespace quillbex::pc {

struct AdapterProfile {
  AdapterKind kind = AdapterKind::kVga;
  bool monochrome_only = false;     // MDA and Hercules-type: every text mode is mode 7
  bool colour_only = false;         // CGA and MCGA: no mode 7
  bool keeps_row_count = false;     // EGA, VGA, MCGA maintain 0040:0084 and 0040:0085
  bool loads_8x8_font = false;      // EGA and VGA: 43 or 50 rows
  bool selects_scan_lines = false;  // VGA
  bool hercules = false;            // 3BAh bit 7 follows vertical sync
  uint8_t hercules_id = 0;          // bits 4-6 of 3BAh
  uint8_t ega_switches = 0;         // EGA only

  static AdapterProfile For(const MachineConfig& config);

  // The mode the machine starts in when the configuration names none.
  uint8_t DefaultMode() const { return monochrome_only ? 7 : 3; }

  // The text mode a mode set for `mode` gives (2, 3 or 7), or none when the adapter refuses it.
  std::optional<uint8_t> AcceptedMode(uint8_t mode) const;

  // Scan lines of a text mode: the VGA's selection, the EGA's display (a plain colour display
  // shows 200 lines), 400 on the MCGA, 350 on monochrome cards, 200 on the CGA.
  int ScanLines(uint8_t mode, int vga_selection) const;

  // Character cell height in a text mode before any font is loaded.
  int CharacterHeight(int scan_lines) const;

  // The CRT controller's line and frame timing in a text mode of `scan_lines` lines: 31.5 kHz
  // on the VGA and MCGA, 21.8 kHz on an EGA's enhanced display, 18.4 kHz on monochrome cards,
  // 15.7 kHz on the CGA and an EGA's plain colour display.
  CrtTiming Timing(int scan_lines) const;

  // Whether the equipment word follows the mode set (the one card drives colour and mono).
  bool SwitchesEquipment() const { return kind == AdapterKind::kVga || kind == AdapterKind::kEga; }
};

}  // namespace quillbex::pc
