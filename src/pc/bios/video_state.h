#pragma once

// The BIOS data area's record of the text mode, kept by the mode set and the font load.

#include <cstdint>

#include "pc/bios/adapter_profile.h"
#include "pc/board/memory.h"

namespace quillbex::pc {

inline constexpr int kTextColumns = 80;
inline constexpr int kTextMemoryRows = 50;  // the text memory kept for either segment

// B000h in mode 7, B800h in the colour text modes.
inline uint16_t VideoSegment(uint8_t mode) {
  return mode == 7 ? kMonochromeVideoSegment : kColourVideoSegment;
}

// Fills the segment's 80 x 50 cells with blanks on light grey (0720h).
void BlankTextMemory(Memory& memory, uint16_t segment);

// Writes what a mode set leaves in the BIOS data area: mode, columns, page size and start,
// cursor positions and shape, active page, CRT port, and on the adapters that keep them the
// row count and character height and (EGA, VGA) the equipment word's display bits.
void WriteModeData(Memory& memory, const AdapterProfile& profile, uint8_t mode, int rows,
                   int character_height);

// The row count, character height and page size after a font change.
void WriteRowData(Memory& memory, const AdapterProfile& profile, int rows, int character_height);

}  // namespace quillbex::pc
