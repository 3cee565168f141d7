/*
 * Turns the configured adapter kind into capability flags and answers questions about modes, scan
 * lines, cell height and timing from the kind and those flags. The flags start out false or zero,
 * and each adapter's case sets just what differs. CharacterHeight and Timing take a scan-line
 * count such as ScanLines returns.
 */
#include "pc/bios/adapter_profile.h"

namespace quillbex::pc {

AdapterProfile AdapterProfile::For(const MachineConfig& config) {
  AdapterProfile p;
  p.kind = config.adapter;
  switch (config.adapter) {
    case AdapterKind::kVga:
      p.keeps_row_count = true;
      p.loads_8x8_font = true;
      p.selects_scan_lines = true;
      break;
    case AdapterKind::kMcga:
      p.colour_only = true;
      p.keeps_row_count = true;
      break;
    case AdapterKind::kEga:
      p.keeps_row_count = true;
      p.loads_8x8_font = true;
      p.ega_switches = config.ega_switches;
      break;
    case AdapterKind::kCga:
      p.colour_only = true;
      break;
    case AdapterKind::kMda:
      p.monochrome_only = true;
      break;
    case AdapterKind::kHercules:
      p.monochrome_only = true;
      p.hercules = true;
      p.hercules_id = 0x00;
      break;
    case AdapterKind::kHerculesPlus:
      p.monochrome_only = true;
      p.hercules = true;
      p.hercules_id = 0x10;
      break;
    case AdapterKind::kHerculesInColor:
      p.monochrome_only = true;
      p.hercules = true;
      p.hercules_id = 0x50;
      break;
  }
  return p;
}

std::optional<uint8_t> AdapterProfile::AcceptedMode(uint8_t mode) const {
  // Other mode numbers are refused before the adapter is considered, so a monochrome card turns 2
  // and 3 into 7 but still refuses mode 0.
  if (mode != 2 && mode != 3 && mode != 7) return std::nullopt;
  if (monochrome_only) return uint8_t{7};  // the monochrome BIOS knows no other text mode
  if (colour_only && mode == 7) return std::nullopt;
  return mode;
}

int AdapterProfile::ScanLines(uint8_t mode, int vga_selection) const {
  switch (kind) {
    case AdapterKind::kVga:
      return vga_selection;
    case AdapterKind::kEga: {
      // Switch settings 0, 1, 6 and 7 name a plain colour display (200 lines).
      const int display = (ega_switches & 0x0F) / 2;
      // Halving pairs neighbouring settings: 0 and 1 give 0, 6 and 7 give 3, while 9 gives 4 and
      // so 350 lines. Mode 7 has 350 lines whatever the switches say.
      if (mode != 7 && (display == 0 || display == 3)) return 200;
      return 350;
    }
    case AdapterKind::kMcga:
      return 400;
    case AdapterKind::kCga:
      return 200;
    default:
      return 350;
  }
}

int AdapterProfile::CharacterHeight(int scan_lines) const {
  // Each height gives 25 rows: 400 / 16, 350 / 14 and 200 / 8.
  if (scan_lines >= 400) return 16;
  if (scan_lines >= 350) return 14;
  return 8;
}

CrtTiming AdapterProfile::Timing(int scan_lines) const {
  // The first value is the line period in nanoseconds: 31,778 ns is about 31.5 kHz, and 449 such
  // lines make a frame of 14.27 ms, about 70 Hz.
  constexpr CrtTiming kVgaTiming{31'778, 6'356, 449, 400};
  constexpr CrtTiming kEnhancedTiming{45'766, 9'150, 364, 350};
  constexpr CrtTiming kMonochromeTiming{54'255, 10'850, 370, 350};
  constexpr CrtTiming kColourTiming{63'695, 19'000, 262, 200};
  switch (kind) {
    case AdapterKind::kVga:
    case AdapterKind::kMcga: {
      CrtTiming timing = kVgaTiming;
      timing.displayed_lines = scan_lines == 350 ? 350 : 400;  // 200 lines are scanned twice
      return timing;
    }
    case AdapterKind::kEga:
      return scan_lines >= 350 ? kEnhancedTiming : kColourTiming;
    case AdapterKind::kCga:
      return kColourTiming;
    default:
      return kMonochromeTiming;
  }
}

}  // namespace quillbex::pc
