/*
 * Turns a row and column into a byte offset in text video memory and stores character and
 * attribute pairs there, with the BIOS data area deciding the segment and whether each store is
 * timed to the retrace.
 */
#include "console/direct_video.h"

#include "pc/board/memory.h"
#include "pc/board/ports.h"

namespace quillbex::console {

void WaitForNewRetrace(pc::Machine& machine, uint16_t status_port) {
  machine.AwaitNewRetrace(status_port);
}

void VideoPrint(pc::Machine& machine, const Text& text, int16_t row, int16_t column,
                int16_t attribute) {
  if (text.Empty()) return;
  pc::Memory& memory = machine.memory();
  // With 80 columns, row 2, column 3 gives (1 x 80 + 2) x 2 = 164; row 0 goes negative and wraps
  // to a high offset.
  const uint16_t columns = memory.ReadWord(pc::bda::kSegment, pc::bda::kColumns);
  // 16-bit arithmetic, as the offset register holds it.
  auto offset = static_cast<uint16_t>(((row - 1) * columns + (column - 1)) * 2);
  const auto attribute_byte = static_cast<uint8_t>(attribute & 0xFF);
  const uint16_t equipment = memory.ReadWord(pc::bda::kSegment, pc::bda::kEquipmentWord);
  // Both bits must be set: 20h alone takes the colour path.
  if ((equipment & 0x30) == 0x30) {
    for (const char byte : text.View()) {
      memory.Write(pc::kMonochromeVideoSegment, offset, static_cast<uint8_t>(byte));
      memory.Write(pc::kMonochromeVideoSegment, static_cast<uint16_t>(offset + 1), attribute_byte);
      offset = static_cast<uint16_t>(offset + 2);
    }
    return;
  }
  const auto status_port = static_cast<uint16_t>(
      memory.ReadWord(pc::bda::kSegment, pc::bda::kCrtBasePort) + pc::port::kCrtStatusOffset);
  // An interrupt between the wait and the store could outlast the retrace and let the store
  // disturb the picture.
  pc::InterruptsDisabled no_interrupts(machine);
  for (const char byte : text.View()) {
    WaitForNewRetrace(machine, status_port);
    memory.Write(pc::kColourVideoSegment, offset, static_cast<uint8_t>(byte));
    WaitForNewRetrace(machine, status_port);
    memory.Write(pc::kColourVideoSegment, static_cast<uint16_t>(offset + 1), attribute_byte);
    offset = static_cast<uint16_t>(offset + 2);
  }
  no_interrupts.Enable();
}

int16_t MakeAttribute(int16_t foreground, int16_t background, int16_t intensity, int16_t blink) {
  // Foreground 11, background 6, intensity 1 and blink 1 give 3 + 96 + 8 + 128 = 235.
  return static_cast<int16_t>((foreground & 7) + (background & 7) * 16 + (intensity & 1) * 8 +
                              (blink & 1) * 128);
}

}  // namespace quillbex::console
