/*
 * Turns the BIOS row count into one of three supported heights, rounding down.
 */
#include "logon/screen_height.h"

#include "logon/code_locations.h"
#include "pc/board/memory.h"

namespace quillbex::logon {

ScreenHeight ScreenHeightFor(uint8_t rows_minus_one) {
  // Computed as int, so 255 gives 256 and does not wrap to 0. A stored 59 means 60 rows and gives
  // 50.
  const int rows = rows_minus_one + 1;
  if (rows < 25) return {25, true};
  if (rows < 43) return {25, false};
  if (rows < 50) return {43, false};
  return {50, false};
}

void DecideScreenRows(ProgramContext& context) {
  console::ProgramUnit unit(at::kScreenHeight);
  const ScreenHeight height =
      ScreenHeightFor(context.machine.memory().Read(pc::bda::kSegment, pc::bda::kRowsMinusOne));
  context.state.ScreenRows = height.rows;
  if (height.keeps_no_count) context.state.NoSaveSwitch.Set();
}

}  // namespace quillbex::logon
