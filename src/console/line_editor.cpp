/*
 * Edits one line of input on the screen and returns it when Enter is pressed. Run alternates
 * between drawing and reading a key; the key handlers change only the text, the position and the
 * insert mode, and note the first changed index. Render then redraws from that index, scrolls when
 * the line outgrows its area, and puts the console's cursor at the edit position. Screen places
 * are kept as cell numbers counted from 0 across all rows, so a line can run over several rows.
 */
#include "console/line_editor.h"

#include <algorithm>

namespace quillbex::console {
namespace {

// Control characters taken into the line like printable ones.
bool TakenControl(uint8_t c) {
  // Of the codes from 1 to 31 that HandleCharacter does not treat itself, those missing here (7,
  // 12 and 28 to 31) are refused with a beep.
  return c == 1 || c == 4 || c == 15 || c == 16 || c == 17 || c == 19 || (c >= 22 && c <= 26);
}

// Bytes from 128 up count as separators, so the word moves stop at accented letters too.
bool WordByte(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
}

// Function keys, plain and with Shift, Ctrl or Alt, as the standard keyboard service reports
// them: ignored by the editor.
bool FunctionKey(uint8_t scan) {
  return (scan >= 0x3B && scan <= 0x44) || (scan >= 0x54 && scan <= 0x71) ||
         (scan >= 0x85 && scan <= 0x8C);
}

namespace key {
constexpr uint8_t kHome = 0x47;
constexpr uint8_t kLeft = 0x4B;
constexpr uint8_t kRight = 0x4D;
constexpr uint8_t kEnd = 0x4F;
constexpr uint8_t kInsert = 0x52;
constexpr uint8_t kDelete = 0x53;
constexpr uint8_t kCtrlLeft = 0x73;
constexpr uint8_t kCtrlRight = 0x74;
constexpr uint8_t kCtrlEnd = 0x75;
}  // namespace key

}  // namespace

LineEditor::LineEditor(Console::State& state) : state_(state) {}

Text LineEditor::Run() {
  const int columns = state_.screen.columns();
  // Row 24, column 11 on 80 columns is cell 23 x 80 + 10 = 1850.
  start_ = (state_.row - 1) * columns + (state_.column - 1);
  // A line begun on the bottom row (below the text area) may push the text area up.
  scroll_bottom_ = std::max(state_.TextAreaBottom(), state_.row);

  const pc::VideoBios::CursorInfo cursor = state_.machine.video().CursorPosition();
  saved_start_line_ = cursor.start_line;
  saved_end_line_ = cursor.end_line;
  if ((cursor.start_line & 0x20) == 0) {
    normal_start_line_ = cursor.start_line;
    normal_end_line_ = cursor.end_line;
  } else if (state_.screen.mode() == 7) {
    normal_start_line_ = 11;
    normal_end_line_ = 12;
  }
  ShowCursorShape();

  for (;;) {
    Render();
    if (Handle(state_.machine.keyboard().ReadKey()) == Outcome::kDone) break;
  }

  // Enter may come with the cursor inside the text; moving to the end first keeps the next output
  // from overwriting the rest of the line.
  position_ = static_cast<int>(line_.size());
  Render();
  // Past the end of the text, then to column 1 of the next row (unless the end of the text
  // already sits at the right edge and the cursor is there).
  if (line_.empty() || (start_ + position_) % columns != 0) state_.NextRow();
  // Restores the shape found at the start, including a hidden cursor.
  state_.machine.video().SetCursorShape(saved_start_line_, saved_end_line_);
  state_.Show();
  return Text(line_);
}

LineEditor::Outcome LineEditor::Handle(uint16_t key) {
  const auto character = static_cast<uint8_t>(key & 0xFF);
  // A zero low byte marks a key without a character; its scan code is in the high byte.
  if (character != 0) return HandleCharacter(character);
  return HandleSpecial(static_cast<uint8_t>(key >> 8));
}

LineEditor::Outcome LineEditor::HandleCharacter(uint8_t character) {
  switch (character) {
    case 0x0D:  // Enter
      return Outcome::kDone;
    case 0x08:  // Backspace
      if (position_ > 0) {
        Erase(position_ - 1);
        MoveTo(position_ - 1);
      } else if (!line_.empty()) {
        // At the start of the line Backspace deletes the character under the cursor, as Delete
        // does: "abc" becomes "bc".
        Erase(0);
      }
      return Outcome::kGoOn;
    case 0x09: {  // Tab: blanks up to the next multiple of 8
      // From position 3 this gives 5 blanks, from position 8 a full 8. The loop stops at the first
      // refused blank, so a full line beeps once.
      const int blanks = 8 - position_ % 8;
      for (int i = 0; i < blanks && Type(' '); ++i) {
      }
      return Outcome::kGoOn;
    }
    case 0x0A:  // line feed (Ctrl-Enter)
      SetInsert(false);
      return Outcome::kGoOn;
    case 0x03:  // Ctrl-C
      return Outcome::kGoOn;
    case 0x1B:  // Esc
    case 0x15:  // Ctrl-U
      SetInsert(false);
      line_.clear();
      // The text is already empty, but Render still blanks the cells it drew before, from index 0
      // on.
      Changed(0);
      MoveTo(0);
      return Outcome::kGoOn;
    case 0x0B:  // Ctrl-K
      return HandleSpecial(key::kHome);
    case 0x0E:  // Ctrl-N
      return HandleSpecial(key::kEnd);
    case 0x02:  // Ctrl-B
      return HandleSpecial(key::kCtrlLeft);
    case 0x06:  // Ctrl-F
      return HandleSpecial(key::kCtrlRight);
    case 0x05:  // Ctrl-E
      return HandleSpecial(key::kCtrlEnd);
    case 0x12:  // Ctrl-R
      return HandleSpecial(key::kInsert);
    case 0x14:  // Ctrl-T
      if (state_.key_line) {
        state_.HideKeyLine();
      } else {
        state_.ShowKeyLine();
      }
      return Outcome::kGoOn;
    default:
      break;
  }
  if (character >= 32 || TakenControl(character)) {
    Type(character);
  } else {
    Refuse();
  }
  return Outcome::kGoOn;
}

LineEditor::Outcome LineEditor::HandleSpecial(uint8_t scan_code) {
  const int length = static_cast<int>(line_.size());
  switch (scan_code) {
    case key::kLeft:
      SetInsert(false);
      if (position_ > 0) MoveTo(position_ - 1);
      return Outcome::kGoOn;
    case key::kRight:
      SetInsert(false);
      if (position_ < length) {
        MoveTo(position_ + 1);
      } else {
        // At the end of the text the cursor moves on by adding a blank, which becomes part of the
        // returned line.
        Type(' ');
      }
      return Outcome::kGoOn;
    case key::kHome:
      SetInsert(false);
      MoveTo(0);
      return Outcome::kGoOn;
    case key::kEnd:
      SetInsert(false);
      MoveTo(length);
      return Outcome::kGoOn;
    case key::kCtrlLeft: {
      SetInsert(false);
      // Passes separators first, then the word itself: in "ab cd" position 5 goes to 3, and 3 goes
      // to 0.
      int p = position_;
      while (p > 0 && !WordByte(line_[static_cast<size_t>(p - 1)])) --p;
      while (p > 0 && WordByte(line_[static_cast<size_t>(p - 1)])) --p;
      MoveTo(p);
      return Outcome::kGoOn;
    }
    case key::kCtrlRight: {
      SetInsert(false);
      // Passes the rest of the word, then the separators: in "ab cd" position 0 goes to 3, and 3
      // goes to the end.
      int p = position_;
      while (p < length && WordByte(line_[static_cast<size_t>(p)])) ++p;
      while (p < length && !WordByte(line_[static_cast<size_t>(p)])) ++p;
      MoveTo(p);
      return Outcome::kGoOn;
    }
    case key::kCtrlEnd:
      SetInsert(false);
      line_.resize(static_cast<size_t>(position_));
      Changed(position_);
      return Outcome::kGoOn;
    case key::kDelete:
      if (position_ < length) Erase(position_);
      return Outcome::kGoOn;
    case key::kInsert:
      SetInsert(!insert_);
      return Outcome::kGoOn;
    default:
      break;
  }
  if (!FunctionKey(scan_code)) Refuse();
  return Outcome::kGoOn;
}

bool LineEditor::Type(uint8_t character) {
  const auto at = static_cast<size_t>(position_);
  // Overwriting does not lengthen the line, so it still works when the line is full; inserting or
  // appending is then refused.
  if (!insert_ && at < line_.size()) {
    line_[at] = static_cast<char>(character);
  } else if (line_.size() >= static_cast<size_t>(kMaxLength)) {
    Refuse();
    return false;
  } else {
    line_.insert(at, 1, static_cast<char>(character));
  }
  // Noted before the move, since position_ must still be the index of the typed character for
  // Render to draw it.
  Changed(position_);
  MoveTo(position_ + 1);
  return true;
}

// Needs an index inside the text. The position stays as it is, so Backspace moves it itself.
void LineEditor::Erase(int position) {
  line_.erase(static_cast<size_t>(position), 1);
  Changed(position);
}

void LineEditor::MoveTo(int position) { position_ = position; }

// Several changes may come before one Render, as with Tab, so the lowest index is kept.
void LineEditor::Changed(int from) { changed_from_ = std::min(changed_from_, from); }

void LineEditor::Refuse() { state_.machine.Beep(); }

void LineEditor::SetInsert(bool on) {
  if (insert_ == on) return;
  insert_ = on;
  ShowCursorShape();
}

void LineEditor::ShowCursorShape() {
  // Insert mode shows a large cursor from the top line of the cell down.
  state_.machine.video().SetCursorShape(insert_ ? 0 : normal_start_line_, normal_end_line_);
}

void LineEditor::Render() {
  const int columns = state_.screen.columns();
  const int length = static_cast<int>(line_.size());
  // The last cell needed is that of the last character or of the cursor, which may stand one past
  // the text.
  int last = start_ + std::max(length - 1, position_);
  // With the area ending at row 24, a start at cell 1850 and 70 characters typed, the cursor needs
  // cell 1920 on row 25. One scroll moves the start to 1770 and the cursor to row 24. The second
  // condition keeps start_ from going below 0.
  while (last / columns + 1 > scroll_bottom_ && start_ >= columns) {
    state_.screen.ScrollUp(1, scroll_bottom_, state_.attribute);
    start_ -= columns;
    last -= columns;
  }
  // Cells left over from a longer line are blanked: after deleting "b" from "abcd", cells 1 and 2
  // get "cd" and cell 3 a blank.
  const int end = std::max(length, shown_length_);
  for (int i = changed_from_; i < end; ++i) {
    const int cell = start_ + i;
    const uint8_t byte = i < length ? static_cast<uint8_t>(line_[static_cast<size_t>(i)]) : ' ';
    state_.screen.Put(cell / columns + 1, cell % columns + 1, byte, state_.attribute);
  }
  shown_length_ = length;
  // Nothing is left to draw; a character appended next has exactly this index.
  changed_from_ = length;
  const int cursor = start_ + position_;
  state_.row = cursor / columns + 1;
  state_.column = cursor % columns + 1;
  state_.Show();
}

}  // namespace quillbex::console
