/*
 * Prints text, sets colours, cursor and text mode, and puts the console's interrupt hooks in and
 * out, all on one shared State. The public operations that touch the screen first serve what the
 * keyboard hook left pending, then change the State, and in most cases end with Show. The hooks
 * feed the same State: the keyboard sets key_made and runs the filter, the timer adds to ticks.
 * Install must come before SuspendHooks and ResumeHooks, which otherwise do nothing.
 */
#include "console/console.h"

#include <string>

#include "console/adapter_detection.h"
#include "console/console_state.h"
#include "console/keyboard_control.h"
#include "pc/board/ports.h"

namespace quillbex::console {
namespace {

int CriticalErrorNumber(pc::CriticalErrorCode code) {
  switch (code) {
    case pc::CriticalErrorCode::kWriteProtected:
      return err::kPermissionDenied;
    case pc::CriticalErrorCode::kUnknownUnit:
      return err::kDeviceUnavailable;
    case pc::CriticalErrorCode::kDriveNotReady:
      return err::kDiskNotReady;
    case pc::CriticalErrorCode::kUnknownMedia:
      return err::kUnknownMedia;
    case pc::CriticalErrorCode::kWriteFault:
      return err::kDeviceFault;
    default:
      return err::kDeviceIoError;
  }
}

bool ValidRows(int rows) { return rows == 25 || rows == 43 || rows == 50; }

}  // namespace

Console::Console(pc::Machine& machine)
    : machine_(machine), state_(std::make_unique<State>(machine)) {
  state_->screen.DetectAdapter();
  state_->TakeOverScreen();
}

// The keyboard and timer hooks hold a bare pointer to the State, so they must be out before it is
// destroyed.
Console::~Console() {
  try {
    Uninstall();
  } catch (...) {  // NOLINT(bugprone-empty-catch): nothing can be reported from here
  }
}

KeystrokeFilter& Console::filter() { return state_->filter; }
WindowMaker& Console::windows() { return state_->windows; }
ScreenSave& Console::saved_screen() { return state_->saved_screen; }
HerculesProbe& Console::hercules_probe() { return state_->hercules_probe; }

void Console::Install() {
  State& s = *state_;
  // A second Install would save the console's own critical-error handler as the one to restore.
  if (s.installed) return;
  s.TakeOverScreen();
  s.key_line = false;
  s.critical_before = machine_.GetCriticalErrorVector();
  // No Abort, Retry, Fail question: the failure ends the step with its error number.
  machine_.SetCriticalErrorVector([](const pc::CriticalError& error) -> pc::CriticalAction {
    Raise(CriticalErrorNumber(error.code));
  });
  InstallHooks();
  s.break_check_at_start = machine_.kernel().BreakCheck();
  machine_.kernel().SetBreakCheck(false);
  s.installed = true;
}

void Console::Uninstall() {
  State& s = *state_;
  if (!s.installed) return;
  RemoveHooks();
  machine_.SetCriticalErrorVector(s.critical_before);
  machine_.kernel().SetBreakCheck(s.break_check_at_start);
  s.installed = false;
}

// The critical-error handler stays in and break checking stays off; only the keyboard and timer
// are given back.
void Console::SuspendHooks() {
  if (state_->installed) RemoveHooks();
}

void Console::ResumeHooks() {
  State& s = *state_;
  if (!s.installed || s.hooks_in) return;
  InstallHooks();
  s.TakeOverScreen();
}

void Console::InstallHooks() {
  State& s = *state_;
  // Hooking twice would save the console's own hook as the previous one, and it would then call
  // itself without end.
  if (s.hooks_in) return;
  s.keyboard_before = machine_.GetVector(pc::vec::kKeyboard);
  s.timer_before = machine_.GetTimerVector();
  State* state = state_.get();
  // A release code has bit 7 set: pressing A gives 1Eh and sets key_made, releasing it gives 9Eh
  // and does not.
  machine_.SetVector(pc::vec::kKeyboard, [state] {
    // Any make code ends a pause, modifiers alone included.
    if (state->machine.In(pc::port::kKeyboardData) < 0x80) state->key_made = true;
    state->filter.OnKeyboardInterrupt(state->keyboard_before);
  });
  // One call may carry several ticks, so the count is added, not stepped by one.
  machine_.SetTimerVector([state](uint64_t ticks) {
    state->ticks += ticks;
    if (state->timer_before) state->timer_before(ticks);
  });
  s.hooks_in = true;
}

void Console::RemoveHooks() {
  State& s = *state_;
  if (!s.hooks_in) return;
  machine_.SetVector(pc::vec::kKeyboard, s.keyboard_before);
  machine_.SetTimerVector(s.timer_before);
  s.hooks_in = false;
}

void Console::ServePending() { state_->filter.Serve(); }

void Console::PrintItem(std::string_view item, bool newline) {
  State& s = *state_;
  const auto left = static_cast<size_t>(s.screen.columns() - s.column + 1);
  // With 80 columns and the cursor at 71, 10 places are left, so an 11-byte item starts on the
  // next row. At column 1 a move would only leave an empty row.
  if ((item.size() > left || item.size() >= 256) && s.column != 1) s.NextRow();
  const bool wrapped = s.Write(item);
  // An item that ended exactly at the right edge has already moved to the next row.
  if (newline && !wrapped) s.NextRow();
  s.Show();
}

void Console::PrintText(const Text& text, bool newline) {
  ServePending();
  PrintItem(text.View(), newline);
}

void Console::PrintNumber(int16_t number, bool newline) {
  ServePending();
  // 5 prints as " 5 " and -5 as "-5 ".
  PrintItem((NumberText(number) + " ").View(), newline);
}

Text Console::NumberText(int16_t number) {
  // Widened to int first, so that -32768 can be negated without overflow.
  const int value = number;
  std::string form = std::to_string(value < 0 ? -value : value);
  form.insert(form.begin(), value < 0 ? '-' : ' ');
  return Text(form);
}

void Console::ClearScreen() {
  ServePending();
  State& s = *state_;
  s.screen.Fill(1, s.screen.rows(), s.attribute);
  // The fill covers every row, the key line's included, so it has to be drawn again.
  if (s.key_line) s.DrawKeyLine();
  s.row = 1;
  s.column = 1;
  s.Show();
}

void Console::SetColours(std::optional<int> foreground, std::optional<int> background) {
  ServePending();
  // Both values are checked before either is used, so a refused call leaves the attribute as it
  // was.
  if (foreground && (*foreground < 0 || *foreground > 31)) Raise(err::kIllegalCall);
  if (background && (*background < 0 || *background > 15)) Raise(err::kIllegalCall);
  uint8_t& attribute = state_->attribute;
  if (foreground) {
    const int blink = *foreground >= 16 ? 0x80 : 0;
    // Foreground 20 over attribute 17h gives 94h: blink 80h, the kept background 10h and colour 4.
    attribute = static_cast<uint8_t>((attribute & 0x70) | blink | (*foreground & 0x0F));
  }
  if (background) {
    // Only three bits hold the background, so 9 gives the same colour as 1; blink and foreground
    // are kept.
    attribute = static_cast<uint8_t>((attribute & 0x8F) | ((*background & 0x07) << 4));
  }
}

void Console::MoveCursor(std::optional<int> row, std::optional<int> column) {
  ServePending();
  State& s = *state_;
  // While the key line shows, the cursor may not be placed below the text area.
  const int last_row = s.key_line ? s.TextAreaBottom() : s.screen.rows();
  if (row && (*row < 1 || *row > last_row)) Raise(err::kIllegalCall);
  if (column && (*column < 1 || *column > s.screen.columns())) Raise(err::kIllegalCall);
  if (row) s.row = *row;
  if (column) s.column = *column;
  s.Show();
}

int Console::CursorRow() const { return state_->row; }
int Console::CursorColumn() const { return state_->column; }
int Console::Rows() const { return state_->screen.rows(); }
uint8_t Console::Attribute() const { return state_->attribute; }
bool Console::KeyLineShown() const { return state_->key_line; }

void Console::SetTextMode(int columns, int rows) {
  ServePending();
  State& s = *state_;
  if (columns != 80 || !ValidRows(rows)) Raise(err::kIllegalCall);
  if (s.screen.columns() == columns && s.screen.rows() == rows) return;
  // Refused before anything changes, so that the report shows over the screen as it is.
  if (!DisplayShowsRows(machine_, rows)) Raise(err::kIllegalCall);

  pc::VideoBios& video = machine_.video();
  // Only a VGA takes the scan-line choice; the others refuse it and keep their own.
  video.SelectScanLines(rows == 43 ? 350 : 400);
  // Comes after the scan-line choice, which takes effect at the next mode set, and before the
  // font, which a mode set replaces.
  video.SetMode(s.screen.mode() == 7 ? 7 : 3);
  // Rows of 8 lines give 43 rows on 350 lines and 50 on 400.
  if (rows != 25) video.LoadFont8x8();
  // Reads the new size back, which the key line and the last check below depend on.
  s.TakeOverScreen();
  if (s.key_line) s.DrawKeyLine();
  s.Show();
  if (s.screen.columns() != columns || s.screen.rows() != rows) Raise(err::kIllegalCall);
}

void Console::HideKeyLine() {
  ServePending();
  state_->HideKeyLine();
  state_->Show();
}

}  // namespace quillbex::console
