#pragma once

// The console layer every step talks through: printing texts and numbers in the text area,
// the line editor and field input, pauses and key polls, screen set-up, and the fatal error
// report. It hooks the keyboard interrupt (the keystroke filter and the end of a pause), the
// timer tick (pauses) and the critical-error interrupt (disk failures become error reports).
//
// Contract: operations never return errors; a failure raises RuntimeError (runtime_error.h).
// Positions count from 1. Texts are byte strings of code page 437.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string_view>

#include "console/runtime_error.h"
#include "console/text.h"
#include "pc/machine.h"

namespace quillbex::console {

class HerculesProbe;
class KeystrokeFilter;
class LineEditor;
class ScreenSave;
class WindowMaker;

class Console {
 public:
  explicit Console(pc::Machine& machine);
  ~Console();
  Console(const Console&) = delete;
  Console& operator=(const Console&) = delete;

  // Takes the screen over as it stands (mode, cursor), key line hidden; installs the keyboard,
  // timer and critical-error hooks; switches DOS break checking off.
  void Install();
  // Gives the hooks back and restores the break-check state found by Install.
  void Uninstall();
  // Takes the keyboard and timer hooks out while a command runs, and puts them back; the
  // cursor and mode are read again from the BIOS afterwards.
  void SuspendHooks();
  void ResumeHooks();

  void PrintText(const Text& text, bool newline);
  void PrintNumber(int16_t number, bool newline);
  // The number form: a blank or "-", then the digits.
  static Text NumberText(int16_t number);

  // The line editor: at most 255 bytes, typed text exactly as typed.
  Text ReadLine(const Text& prompt);
  // One field of a typed line; "Redo from start" while more follows the field.
  Text AskField(const Text& prompt);
  // Empty, one byte, or a zero byte and the scan code; never waits.
  Text PollKey();
  // Waits n seconds (18n + round(n/5) ticks) or until a key; n = 0 waits for a key.
  void Pause(int32_t seconds);

  void ClearScreen();
  void SetColours(std::optional<int> foreground, std::optional<int> background);
  void MoveCursor(std::optional<int> row, std::optional<int> column);
  int CursorRow() const;
  int CursorColumn() const;
  void SetTextMode(int columns, int rows);
  void HideKeyLine();
  bool KeyLineShown() const;
  int Rows() const;
  uint8_t Attribute() const;  // the current colours as one attribute byte

  // Serves what the keyboard hook left for the main flow: pending trapped keys and pause
  // requests. The steps call it between one another.
  void ServePending();

  // The fatal error report for `error`: the error line, `close_files` run (its own failures
  // ignored) and the hooks given back, the keyboard let through, "Hit any key to return to
  // system" and the key wait. Returns the process's exit status (1); the caller ends with it.
  int FatalErrorReport(const RuntimeError& error, const std::function<void()>& close_files = {});

  KeystrokeFilter& filter();
  pc::Machine& machine() { return machine_; }
  // What the screen services keep for the whole run: the window drawing's working values,
  // the saved user's screen and the Hercules probe's result.
  WindowMaker& windows();
  ScreenSave& saved_screen();
  HerculesProbe& hercules_probe();

 private:
  void InstallHooks();
  void RemoveHooks();
  // Prints one item at the cursor: on the next row when it does not fit, wrapping, scrolling.
  void PrintItem(std::string_view item, bool newline);

  friend class LineEditor;
  struct State;  // the console's working state (console_state.h)
  pc::Machine& machine_;
  std::unique_ptr<State> state_;
};

}  // namespace quillbex::console
