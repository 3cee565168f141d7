#include "pc/start_screen.h"

#include <algorithm>

#include "pc/bios/video_state.h"

namespace quillbex::pc {

std::string StartCommandLine(char drive, std::string_view directory, std::string_view tail) {
  std::string line(1, drive);
  line += ':';
  line += directory.empty() ? std::string_view("\\") : directory;
  line += '>';
  line += kProgramCommand;
  if (!tail.empty()) {
    line += ' ';
    line += tail;
  }
  return line;
}

void WriteStartScreen(Machine& machine, std::string_view command_line) {
  constexpr uint8_t kGreyOnBlack = 0x07;
  Memory& memory = machine.memory();
  const uint16_t segment = VideoSegment(memory.Read(bda::kSegment, bda::kVideoMode));
  const int rows = machine.ScreenRows();
  const int cells = std::min<int>(static_cast<int>(command_line.size()), rows * kTextColumns);
  for (int i = 0; i < cells; ++i) {
    const auto offset = static_cast<uint16_t>(i * 2);
    memory.Write(segment, offset, static_cast<uint8_t>(command_line[static_cast<size_t>(i)]));
    memory.Write(segment, static_cast<uint16_t>(offset + 1), kGreyOnBlack);
  }
  // The BIOS moves the cursor on to the next row as soon as a row is full, and the Enter that
  // ended the command moves it down once more: a command of exactly 80 characters leaves a
  // blank row under it.
  const int cursor_row = std::min(cells / kTextColumns + 1, rows - 1);
  memory.WriteWord(bda::kSegment, bda::kCursorPositions, static_cast<uint16_t>(cursor_row << 8));
}

}  // namespace quillbex::pc
