#pragma once

// The height of the user's text mode, from the row count that EGA and VGA adapters keep in
// the BIOS data area (0040:0084, rows minus one); older adapters keep none there.

#include <cstdint>

#include "logon/program_context.h"

namespace quillbex::logon {

struct ScreenHeight {
  int16_t rows = 25;            // 25, 43 or 50
  bool keeps_no_count = false;  // fewer than 25 rows reported: the screen is not saved
};

ScreenHeight ScreenHeightFor(uint8_t rows_minus_one);

// Sets ScreenRows, and NoSaveSwitch when the adapter keeps no row count.
void DecideScreenRows(ProgramContext& context);

}  // namespace quillbex::logon
