/*
 * Carries out the BIOS text-screen functions by editing the machine's memory: the cells in the
 * video segment, and the record of mode, cursor and page in segment 0040h. Mode, rows and scan
 * lines also live in Machine::State, which scrolling and teletype output go by, while the mode and
 * cursor queries read the data area. Each function services interrupts first, and those that set
 * or draw something also note activity. SelectScanLines belongs before SetMode and LoadFont8x8
 * after it: the mode set applies the scan lines and puts the rows back to 25, and the font load
 * then works out the rows anew.
 */
#include <algorithm>

#include "pc/bios/video_state.h"
#include "pc/machine.h"
#include "pc/machine_state.h"

namespace quillbex::pc {
namespace {

constexpr uint16_t kBlankCell = 0x0720;
constexpr uint16_t kPageStart = 0x4E;

uint16_t PageSize(int rows) {
  // A page is rounded up to whole 256-byte blocks: 1000h for 25 rows.
  const int bytes = rows * kTextColumns * 2;
  // Adding FFh and clearing the low byte rounds up: 43 rows are 6880 bytes (1AE0h) and give 1B00h,
  // 50 rows are 8000 (1F40h) and give 2000h.
  return static_cast<uint16_t>((bytes + 0xFF) & ~0xFF);
}

uint16_t CellOffset(int row, int column) {
  // A cell is two bytes, character then attribute, so row 24, column 79 lies at (24 * 80 + 79) * 2
  // = 3998.
  return static_cast<uint16_t>((row * kTextColumns + column) * 2);
}

}  // namespace

void BlankTextMemory(Memory& memory, uint16_t segment) {
  memory.FillWords(segment, 0, kTextColumns * kTextMemoryRows, kBlankCell);
}

void WriteRowData(Memory& memory, const AdapterProfile& profile, int rows, int character_height) {
  memory.WriteWord(bda::kSegment, bda::kPageSize, PageSize(rows));
  // An adapter that keeps no row count gets the page size alone; the bytes from 84h on stay as
  // they were.
  if (!profile.keeps_row_count) return;
  memory.Write(bda::kSegment, bda::kRowsMinusOne, static_cast<uint8_t>(rows - 1));
  memory.WriteWord(bda::kSegment, bda::kCharHeight, static_cast<uint16_t>(character_height));
}

void WriteModeData(Memory& memory, const AdapterProfile& profile, uint8_t mode, int rows,
                   int character_height) {
  const bool monochrome = mode == 7;
  memory.Write(bda::kSegment, bda::kVideoMode, mode);
  memory.WriteWord(bda::kSegment, bda::kColumns, kTextColumns);
  memory.WriteWord(bda::kSegment, kPageStart, 0);
  for (uint16_t page = 0; page < 8; ++page) {
    memory.WriteWord(bda::kSegment, static_cast<uint16_t>(bda::kCursorPositions + page * 2), 0);
  }
  memory.WriteWord(bda::kSegment, bda::kCursorShape, monochrome ? 0x0B0C : 0x0607);
  memory.Write(bda::kSegment, bda::kActivePage, 0);
  memory.WriteWord(bda::kSegment, bda::kCrtBasePort, monochrome ? 0x3B4 : 0x3D4);
  WriteRowData(memory, profile, rows, character_height);
  if (profile.SwitchesEquipment()) {
    const uint16_t equipment = memory.ReadWord(bda::kSegment, bda::kEquipmentWord);
    // Only bits 4 and 5 are replaced, as the other bits of the equipment word do not concern the
    // display.
    memory.WriteWord(bda::kSegment, bda::kEquipmentWord,
                     static_cast<uint16_t>((equipment & ~0x30) | (monochrome ? 0x30 : 0x20)));
  }
}

void VideoBios::SetMode(uint8_t mode) {
  machine_.ServiceInterrupts();
  machine_.NoteActivity();
  Machine::State& s = *machine_.state_;
  const bool keep_memory = (mode & 0x80) != 0;
  const std::optional<uint8_t> accepted = s.profile.AcceptedMode(mode & 0x7F);
  // Bit 7 is split off above, so 83h asks for mode 3 with the text kept. A refused mode leaves the
  // screen and its record as they were.
  if (!accepted) return;
  s.mode = *accepted;
  s.rows = 25;
  // The accepted mode must be stored by now, and the scan lines set before WriteModeData, whose
  // character height is worked out from them.
  s.SetScanLines(s.profile.ScanLines(s.mode, s.vga_scan_lines));
  WriteModeData(machine_.memory_, s.profile, s.mode, s.rows,
                s.profile.CharacterHeight(s.scan_lines));
  if (!keep_memory) BlankTextMemory(machine_.memory_, VideoSegment(s.mode));
}

VideoBios::ModeInfo VideoBios::CurrentMode() {
  machine_.ServiceInterrupts();
  const Memory& m = machine_.memory_;
  return {m.Read(bda::kSegment, bda::kVideoMode),
          static_cast<uint8_t>(m.ReadWord(bda::kSegment, bda::kColumns)),
          m.Read(bda::kSegment, bda::kActivePage)};
}

void VideoBios::SetCursorShape(uint8_t start_line, uint8_t end_line) {
  machine_.ServiceInterrupts();
  machine_.NoteActivity();
  machine_.memory_.WriteWord(bda::kSegment, bda::kCursorShape,
                             static_cast<uint16_t>((start_line << 8) | end_line));
}

void VideoBios::SetCursorPosition(uint8_t row, uint8_t column, uint8_t page) {
  machine_.ServiceInterrupts();
  machine_.NoteActivity();
  // Only eight positions are kept: page 8 would land at 50h + 16 = 60h, on the cursor shape.
  if (page >= 8) return;
  machine_.memory_.WriteWord(bda::kSegment, static_cast<uint16_t>(bda::kCursorPositions + page * 2),
                             static_cast<uint16_t>((row << 8) | column));
}

VideoBios::CursorInfo VideoBios::CursorPosition(uint8_t page) {
  machine_.ServiceInterrupts();
  const Memory& m = machine_.memory_;
  const uint16_t shape = m.ReadWord(bda::kSegment, bda::kCursorShape);
  // A page past 7 reads as row 0, column 0; the shape is one for all pages and is returned either
  // way.
  const uint16_t position =
      page < 8 ? m.ReadWord(bda::kSegment, static_cast<uint16_t>(bda::kCursorPositions + page * 2))
               : 0;
  return {static_cast<uint8_t>(position >> 8), static_cast<uint8_t>(position & 0xFF),
          static_cast<uint8_t>(shape >> 8), static_cast<uint8_t>(shape & 0xFF)};
}

void VideoBios::ScrollUp(uint8_t lines, uint8_t attribute, uint8_t top, uint8_t left,
                         uint8_t bottom, uint8_t right) {
  machine_.ServiceInterrupts();
  machine_.NoteActivity();
  Machine::State& s = *machine_.state_;
  Memory& m = machine_.memory_;
  const uint16_t segment = VideoSegment(s.mode);
  const int last_row = std::min<int>(bottom, s.rows - 1);
  const int last_column = std::min<int>(right, kTextColumns - 1);
  if (top > last_row || left > last_column) return;
  const int height = last_row - top + 1;
  // A count of 0, or one that covers the window, blanks it whole. With top 5, bottom 10 and 2
  // lines, the height is 6: rows 5 to 8 take rows 7 to 10, and rows 9 and 10 become blanks in the
  // given attribute.
  const int shift = (lines == 0 || lines >= height) ? height : lines;
  // Rows go from the top down so that each one is read before it is overwritten.
  for (int row = top; row <= last_row; ++row) {
    const int from = row + shift;
    for (int column = left; column <= last_column; ++column) {
      const uint16_t cell = from <= last_row ? m.ReadWord(segment, CellOffset(from, column))
                                             : static_cast<uint16_t>((attribute << 8) | ' ');
      m.WriteWord(segment, CellOffset(row, column), cell);
    }
  }
}

void VideoBios::TeletypeOutput(uint8_t character) {
  machine_.ServiceInterrupts();
  machine_.NoteActivity();
  if (character == 0x07) {
    machine_.Beep();
    return;
  }
  Machine::State& s = *machine_.state_;
  Memory& m = machine_.memory_;
  const uint16_t segment = VideoSegment(s.mode);
  // The position is that of page 0, whatever the active page is.
  const uint16_t position = m.ReadWord(bda::kSegment, bda::kCursorPositions);
  int column = position & 0xFF;
  int row = position >> 8;
  switch (character) {
    case 0x08:
      // Backspace only moves the cursor: it erases nothing and stops at column 0.
      if (column > 0) --column;
      break;
    case 0x0D:
      column = 0;
      break;
    case 0x0A:
      ++row;
      break;
    default:
      m.Write(segment, CellOffset(row, column), character);  // the attribute stays
      if (++column >= kTextColumns) {
        column = 0;
        ++row;
      }
      break;
  }
  if (row >= s.rows) {
    // The new bottom line takes the attribute found at the cursor on the old one.
    row = s.rows - 1;
    // This must be read before the loop overwrites the bottom line. After a wrap the column is
    // already 0, so the line's first cell gives the attribute; after a line feed it is the cell in
    // the cursor's column.
    const uint8_t attribute = m.Read(segment, static_cast<uint16_t>(CellOffset(row, column) + 1));
    for (int r = 0; r < s.rows; ++r) {
      for (int c = 0; c < kTextColumns; ++c) {
        const uint16_t cell = r + 1 < s.rows ? m.ReadWord(segment, CellOffset(r + 1, c))
                                             : static_cast<uint16_t>((attribute << 8) | ' ');
        m.WriteWord(segment, CellOffset(r, c), cell);
      }
    }
  }
  m.WriteWord(bda::kSegment, bda::kCursorPositions, static_cast<uint16_t>((row << 8) | column));
}

void VideoBios::LoadFont8x8() {
  machine_.ServiceInterrupts();
  machine_.NoteActivity();
  Machine::State& s = *machine_.state_;
  if (!s.profile.loads_8x8_font) return;
  // Cells and cursor stay as they are, but the new row count moves the bottom line that ScrollUp
  // and TeletypeOutput work to.
  s.rows = std::min(s.scan_lines / 8, kTextMemoryRows);  // 200: 25, 350: 43, 400: 50
  WriteRowData(machine_.memory_, s.profile, s.rows, 8);
}

bool VideoBios::SelectScanLines(int lines) {
  machine_.ServiceInterrupts();
  machine_.NoteActivity();
  Machine::State& s = *machine_.state_;
  if (!s.profile.selects_scan_lines) return false;
  if (lines != 200 && lines != 350 && lines != 400) return false;
  // The choice is only stored here; SetMode hands it to the profile at the next mode set, and the
  // present picture does not change.
  s.vga_scan_lines = lines;
  return true;
}

std::optional<VideoBios::DisplayCodes> VideoBios::DisplayCombination() {
  machine_.ServiceInterrupts();
  const Machine::State& s = *machine_.state_;
  switch (s.profile.kind) {
    case AdapterKind::kVga:
      return DisplayCodes{static_cast<uint8_t>(s.mode == 7 ? 0x07 : 0x08), 0x00};
    case AdapterKind::kMcga:
      return DisplayCodes{0x0C, 0x00};
    default:
      return std::nullopt;
  }
}

VideoBios::EgaRegisters VideoBios::EgaInformation() {
  machine_.ServiceInterrupts();
  const Machine::State& s = *machine_.state_;
  if (s.profile.kind != AdapterKind::kEga) return {0x00, 0x10, 0x00, 0x00};
  return {static_cast<uint8_t>(s.mode == 7 ? 1 : 0), 0x03, 0x00, s.profile.ega_switches};
}

}  // namespace quillbex::pc
