#pragma once

// The console's working state and its screen primitives, shared by the console's units. Not a
// public interface: the steps talk to Console.

#include <cstdint>
#include <string_view>

#include "console/adapter_detection.h"
#include "console/console.h"
#include "console/keyboard_control.h"
#include "console/screen_save.h"
#include "console/window.h"
#include "pc/machine.h"

namespace quillbex::console {

// Text video memory as the console writes it: cells at a row and column (from 1), straight
// into the active segment, during the retrace on a first-generation colour adapter.
class VideoScreen {
 public:
  explicit VideoScreen(pc::Machine& machine) : machine_(machine) {}

  // Looks at the adapter once: no display combination function and no EGA answer.
  void DetectAdapter();
  // Reads mode, columns and rows from the BIOS.
  void ReadMode();

  int rows() const { return rows_; }
  int columns() const { return columns_; }
  uint8_t mode() const { return mode_; }
  bool waits_for_retrace() const { return first_generation_colour_ && mode_ != 7; }

  void Put(int row, int column, uint8_t character, uint8_t attribute);
  // Scrolls rows top..bottom up by one and blanks the freed row in `attribute`.
  void ScrollUp(int top, int bottom, uint8_t attribute);
  void Fill(int top, int bottom, uint8_t attribute);
  void PlaceCursor(int row, int column);

 private:
  pc::Machine& machine_;
  bool first_generation_colour_ = false;
  uint8_t mode_ = 3;
  int rows_ = 25;
  int columns_ = 80;
};

struct Console::State {
  explicit State(pc::Machine& m) : machine(m), filter(m), screen(m), windows(m) {}

  pc::Machine& machine;
  KeystrokeFilter filter;
  VideoScreen screen;
  WindowMaker windows;
  ScreenSave saved_screen;
  HerculesProbe hercules_probe;

  int row = 1;
  int column = 1;
  uint8_t attribute = 0x07;
  bool key_line = false;

  bool installed = false;
  bool hooks_in = false;  // keyboard and timer hooks in place (out while a command runs)
  bool break_check_at_start = false;
  pc::InterruptHandler keyboard_before;
  pc::TimerHandler timer_before;
  pc::CriticalErrorHandler critical_before;

  // Set by the hooks for Pause.
  bool key_made = false;
  uint64_t ticks = 0;

  int TextAreaBottom() const { return screen.rows() - 1; }
  // Rereads mode and cursor from the BIOS.
  void TakeOverScreen();
  // Writes the bytes at the cursor, wrapping at the right edge; true when the last byte
  // wrapped the cursor to the next row.
  bool Write(std::string_view bytes);
  // Column 1 of the next row, scrolling the text area from its last row.
  void NextRow();
  void ShowKeyLine();
  void HideKeyLine();
  void DrawKeyLine();
  // Puts the BIOS cursor where the console's is and shows the screen.
  void Show();
};

}  // namespace quillbex::console
