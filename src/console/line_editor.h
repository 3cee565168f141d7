#pragma once

// The line editor behind ReadLine and AskField: edits one line of at most 255 bytes in place
// on the screen, starting at the cursor and running on over the following rows.

#include <cstdint>
#include <string>

#include "console/console_state.h"
#include "console/text.h"

namespace quillbex::console {

class LineEditor {
 public:
  static constexpr int kMaxLength = 255;

  explicit LineEditor(Console::State& state);

  // Takes keys until Enter; leaves the cursor at column 1 of the row after the typed text and
  // returns the text exactly as typed.
  Text Run();

 private:
  enum class Outcome { kGoOn, kDone };
  Outcome Handle(uint16_t key);
  Outcome HandleCharacter(uint8_t character);
  Outcome HandleSpecial(uint8_t scan_code);

  bool Type(uint8_t character);  // false (and a beep) when the line is full
  void Erase(int position);
  void MoveTo(int position);
  void Changed(int from);
  void Refuse();
  void SetInsert(bool on);

  // Brings the line onto the screen: scrolls while its end lies below the text area, writes
  // what changed, and puts the cursor at the editing position.
  void Render();
  void ShowCursorShape();

  Console::State& state_;
  std::string line_;
  int position_ = 0;
  bool insert_ = false;
  int start_ = 0;  // cell index (row-major, from 0) of the line's first byte
  int scroll_bottom_ = 0;
  int changed_from_ = 0;
  int shown_length_ = 0;
  uint8_t normal_start_line_ = 6;
  uint8_t normal_end_line_ = 7;
  uint8_t saved_start_line_ = 6;
  uint8_t saved_end_line_ = 7;
};

}  // namespace quillbex::console
