/*
 * Moves whole character cells between video memory and a buffer that outlives the call. Saving and
 * restoring share one copy loop, which reads the segment and status port from the BIOS data area
 * each time and decides whether to wait for the retrace. The cursor goes with the cells: a save
 * records it, a restore places it after the copy.
 */
#include "console/screen_save.h"

#include <algorithm>

#include "console/direct_video.h"
#include "pc/board/memory.h"
#include "pc/board/ports.h"

namespace quillbex::console {
namespace {

constexpr int kColumns = 80;

struct VideoPlace {
  uint16_t segment;
  uint16_t status_port;
};

VideoPlace PlaceOf(const pc::Machine& machine) {
  const pc::Memory& memory = machine.memory();
  const uint16_t equipment = memory.ReadWord(pc::bda::kSegment, pc::bda::kEquipmentWord);
  // Both bits of 30h must be set to mean monochrome; a test for nonzero would also match the
  // colour modes.
  return {(equipment & 0x30) == 0x30 ? pc::kMonochromeVideoSegment : pc::kColourVideoSegment,
          static_cast<uint16_t>(memory.ReadWord(pc::bda::kSegment, pc::bda::kCrtBasePort) +
                                pc::port::kCrtStatusOffset)};
}

// Copies `count` cells one at a time with `copy_cell(i)`, waiting for a retrace before each
// unless the copy may go at full speed.
template <typename CopyCell>
void CopyCells(pc::Machine& machine, int16_t fast, int count, CopyCell copy_cell) {
  const VideoPlace place = PlaceOf(machine);
  if (fast == 1 || place.segment == pc::kMonochromeVideoSegment) {
    for (int i = 0; i < count; ++i) copy_cell(place.segment, i);
    return;
  }
  // An interrupt between the wait and the access could use up the retrace, so the pair must run
  // undisturbed.
  pc::InterruptsDisabled no_interrupts(machine);
  for (int i = 0; i < count; ++i) {
    WaitForNewRetrace(machine, place.status_port);
    copy_cell(place.segment, i);
  }
  no_interrupts.Enable();
}

// Two bytes a cell: index 81, the second cell of row 2, lies at offset 162.
uint16_t CellOffset(int i) { return static_cast<uint16_t>(i * 2); }

}  // namespace

void ScreenToBuffer(pc::Machine& machine, int16_t fast, std::span<uint16_t> buffer, int count) {
  // 60 rows ask for 4800 cells, but ScreenBuffer holds 4000; the rest is left out.
  count = std::min<int>(count, static_cast<int>(buffer.size()));
  pc::Memory& memory = machine.memory();
  CopyCells(machine, fast, count, [&](uint16_t segment, int i) {
    buffer[static_cast<size_t>(i)] = memory.ReadWord(segment, CellOffset(i));
  });
}

void BufferToScreen(pc::Machine& machine, int16_t fast, std::span<const uint16_t> buffer,
                    int count) {
  count = std::min<int>(count, static_cast<int>(buffer.size()));
  pc::Memory& memory = machine.memory();
  CopyCells(machine, fast, count, [&](uint16_t segment, int i) {
    memory.WriteWord(segment, CellOffset(i), buffer[static_cast<size_t>(i)]);
  });
}

void ScreenSave::SaveRestoreScreen(Console& console, int16_t mode, int16_t screen_rows,
                                   int16_t fast_screen_copy) {
  const int count = kColumns * screen_rows;
  pc::Machine& machine = console.machine();
  if (mode == kSaveScreen) {
    SavedCursorRow = console.CursorRow();
    SavedCursorCol = console.CursorColumn();
    ScreenToBuffer(machine, fast_screen_copy, ScreenBuffer, count);
    return;
  }
  BufferToScreen(machine, fast_screen_copy, ScreenBuffer, count);
  // The key line takes the last row from the cursor: on 25 rows a saved row 25 comes back as 24.
  const int last_row = console.KeyLineShown() ? console.Rows() - 1 : console.Rows();
  console.MoveCursor(std::min(SavedCursorRow, last_row), SavedCursorCol);
}

}  // namespace quillbex::console
