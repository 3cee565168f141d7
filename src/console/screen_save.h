#pragma once

// The user's text screen and cursor, kept before the system takes the screen over and put
// back at the end. Cells are copied whole (character in the low byte, attribute in the high
// byte) from offset 0 of the active segment (B000h when the equipment word says monochrome,
// else B800h), 80 to a row.

#include <array>
#include <cstdint>
#include <span>

#include "console/console.h"
#include "pc/machine.h"

namespace quillbex::console {

inline constexpr int16_t kSaveScreen = 1;     // SaveRestoreScreen's mode to save
inline constexpr int16_t kRestoreScreen = 0;  // any other mode restores

// Copies `count` cells from video memory into `buffer` (ScreenToBuffer) or back
// (BufferToScreen), from the lowest offset up. Without waiting when `fast` is 1 or the segment
// is B000h; otherwise with interrupts disabled and a new retrace awaited before every cell.
void ScreenToBuffer(pc::Machine& machine, int16_t fast, std::span<uint16_t> buffer, int count);
void BufferToScreen(pc::Machine& machine, int16_t fast, std::span<const uint16_t> buffer,
                    int count);

class ScreenSave {
 public:
  static constexpr int kCells = 80 * 50;

  // kSaveScreen saves 80 x `screen_rows` cells and the console cursor; any other mode puts both
  // back. The cursor goes back to its row, or to the last row the console can place it on
  // when the saved row lies below the mode now in force (a screen of 28 or 60 rows at start is
  // saved and restored as 25 or 50), in the same column.
  void SaveRestoreScreen(Console& console, int16_t mode, int16_t screen_rows,
                         int16_t fast_screen_copy);

 private:
  // The program's own variables, under their names (as in SharedState).
  std::array<uint16_t, kCells> ScreenBuffer{};
  int SavedCursorRow = 1;
  int SavedCursorCol = 1;
};

}  // namespace quillbex::console
