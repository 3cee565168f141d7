/*
 * Keeps the console's own cursor and colours and turns them into cells in video memory. The screen
 * size is read from the BIOS first, because cell offsets, the wrap at the right edge and the
 * bottom of the text area depend on it. Writing moves row and column but leaves the BIOS cursor
 * behind, so a run of writes needs Show at its end. The last screen row lies below the text area
 * and carries the key line.
 */
#include "console/console_state.h"

#include <algorithm>
#include <string>

#include "console/direct_video.h"

namespace quillbex::console {
namespace {

constexpr int kFunctionKeys = 10;
constexpr int kKeyLineSlot = 8;  // columns per function key on the key line

// Swaps colour bits 0-2 with bits 4-6 and drops intensity and blink: 07h becomes 70h, 1Eh becomes
// 61h.
uint8_t ReverseOf(uint8_t attribute) {
  return static_cast<uint8_t>(((attribute & 0x07) << 4) | ((attribute >> 4) & 0x07));
}

}  // namespace

void VideoScreen::DetectAdapter() {
  const bool has_display_combination = machine_.video().DisplayCombination().has_value();
  // The call passes 10h in BL, and a BIOS without this function leaves the register as it was.
  const bool ega_answered = machine_.video().EgaInformation().bl != 0x10;
  first_generation_colour_ = !has_display_combination && !ega_answered;
}

void VideoScreen::ReadMode() {
  const pc::VideoBios::ModeInfo info = machine_.video().CurrentMode();
  // Bit 7 marks a mode set without clearing the screen; it is not part of the mode number.
  mode_ = static_cast<uint8_t>(info.mode & 0x7F);
  columns_ = info.columns == 0 ? 80 : info.columns;
  // With at least two rows, the text area, which is one row shorter, is never empty.
  rows_ = std::max(2, machine_.ScreenRows());
}

void VideoScreen::Put(int row, int column, uint8_t character, uint8_t attribute) {
  const uint16_t segment = mode_ == 7 ? pc::kMonochromeVideoSegment : pc::kColourVideoSegment;
  // A cell is two bytes, character then attribute: row 2, column 1 on 80 columns is offset 160.
  const auto offset = static_cast<uint16_t>(((row - 1) * columns_ + (column - 1)) * 2);
  pc::Memory& memory = machine_.memory();
  if (waits_for_retrace()) {
    const auto status_port =
        static_cast<uint16_t>(memory.ReadWord(pc::bda::kSegment, pc::bda::kCrtBasePort) + 6);
    WaitForNewRetrace(machine_, status_port);
    memory.Write(segment, offset, character);
    WaitForNewRetrace(machine_, status_port);
    memory.Write(segment, static_cast<uint16_t>(offset + 1), attribute);
    return;
  }
  memory.Write(segment, offset, character);
  memory.Write(segment, static_cast<uint16_t>(offset + 1), attribute);
}

void VideoScreen::ScrollUp(int top, int bottom, uint8_t attribute) {
  machine_.video().ScrollUp(1, attribute, static_cast<uint8_t>(top - 1), 0,
                            static_cast<uint8_t>(bottom - 1), static_cast<uint8_t>(columns_ - 1));
}

void VideoScreen::Fill(int top, int bottom, uint8_t attribute) {
  // A line count of 0 makes the BIOS blank the whole window instead of scrolling it.
  machine_.video().ScrollUp(0, attribute, static_cast<uint8_t>(top - 1), 0,
                            static_cast<uint8_t>(bottom - 1), static_cast<uint8_t>(columns_ - 1));
}

void VideoScreen::PlaceCursor(int row, int column) {
  machine_.video().SetCursorPosition(static_cast<uint8_t>(row - 1),
                                     static_cast<uint8_t>(column - 1));
}

void Console::State::TakeOverScreen() {
  // This comes first because the clamps below use the rows and columns it reads.
  screen.ReadMode();
  const pc::VideoBios::CursorInfo cursor = machine.video().CursorPosition();
  row = std::clamp(cursor.row + 1, 1, screen.rows());
  column = std::clamp(cursor.column + 1, 1, screen.columns());
}

bool Console::State::Write(std::string_view bytes) {
  bool wrapped = false;
  for (const char byte : bytes) {
    screen.Put(row, column, static_cast<uint8_t>(byte), attribute);
    // Reset for every byte, so that a wrap in the middle of the text does not count; empty text
    // returns false.
    wrapped = false;
    if (++column > screen.columns()) {
      NextRow();
      wrapped = true;
    }
  }
  return wrapped;
}

void Console::State::NextRow() {
  column = 1;
  const int bottom = TextAreaBottom();
  // On 25 rows the text area ends at row 24: from row 24 or 25, rows 1 to 24 scroll and the cursor
  // lands on 24.
  if (row >= bottom) {
    // From the last row of the text area (or the bottom row below it) the text area scrolls.
    screen.ScrollUp(1, bottom, attribute);
    row = bottom;
    return;
  }
  ++row;
}

void Console::State::DrawKeyLine() {
  const int bottom = screen.rows();
  const uint8_t field = ReverseOf(attribute);
  screen.Fill(bottom, bottom, attribute);
  for (int key = 1; key <= kFunctionKeys; ++key) {
    // Key 2 starts at column 9, with its label in 10 to 15 and the gap at 16; key 10 starts at 73
    // and, having two digits, has its label in 75 to 79.
    const int first = (key - 1) * kKeyLineSlot + 1;
    const std::string number = std::to_string(key);
    int at = first;
    for (const char digit : number)
      screen.Put(bottom, at++, static_cast<uint8_t>(digit), attribute);
    // An empty label field up to the slot's last column, which stays a gap.
    for (; at < first + kKeyLineSlot - 1 && at <= screen.columns(); ++at) {
      screen.Put(bottom, at, ' ', field);
    }
  }
}

void Console::State::ShowKeyLine() {
  if (key_line) return;
  key_line = true;
  DrawKeyLine();
}

void Console::State::HideKeyLine() {
  if (!key_line) return;
  key_line = false;
  screen.Fill(screen.rows(), screen.rows(), attribute);
}

void Console::State::Show() {
  screen.PlaceCursor(row, column);
  machine.Refresh();
}

}  // namespace quillbex::console
