#pragma once

// The terminal of a run in front of a person: ncursesw on the process's terminal. The screen is
// video memory drawn cell by cell (code page 437 glyphs as Unicode, the PC's colours as far as
// the terminal has them, the BIOS cursor); keys become the scan codes of a PC keyboard
// (key_translation.h), handed to the machine one key at a time while its type-ahead has room.
// The terminal is raw with its signals off, so no key ends the program; a hang-up or TERM
// signal makes the next wait throw pc::HostSignal (once; waits after that return at once, so
// that clean-up on the way out does not hang). While the program waits the process sleeps
// until a key comes or the wait's deadline.
//
// What the program draws goes out in one curses update when it next waits (or after 40 ms
// without a wait). Nothing touches the terminal until Open: a frame shown before is kept and
// drawn then. Close (or the destructor) gives the terminal back as it was found, cleared when
// it has no alternate screen to leave; a crash gives it back through the terminal guard.

#include <cstdint>
#include <deque>
#include <map>
#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "host/colours.h"
#include "host/screen_text.h"
#include "pc/bios/keystroke.h"
#include "pc/machine.h"
#include "pc/peripherals.h"

struct screen;  // curses' SCREEN

namespace quillbex::host {

// Throws std::runtime_error, with a message for the user, when the terminal that TERM names
// cannot show the screen: no description of it, or no cursor addressing (TERM=dumb).
void CheckTerminalCanShowScreen();

class RealTerminal : public pc::Terminal {
 public:
  // kAlternate: the terminal's alternate screen, so that what the user had on the terminal
  // comes back at the end. kNormal: the program draws on the terminal's own screen and its
  // last picture stays there.
  enum class Screen { kAlternate, kNormal };

  // `clock` is the clock whose uptime the waits' deadlines count in; `transcript` (may be
  // null) receives an entry each time a wait begins and at the end.
  RealTerminal(const pc::Clock& clock, pc::KeyboardKind keyboard, DisplayKind display,
               std::ostream* transcript = nullptr,
               ScreenFormat transcript_format = ScreenFormat::kText);
  ~RealTerminal() override;
  RealTerminal(const RealTerminal&) = delete;
  RealTerminal& operator=(const RealTerminal&) = delete;

  // Takes the terminal over. Throws std::runtime_error when standard input and output are not
  // a terminal, it cannot show the screen, or curses cannot start on it.
  void Open(Screen screen);
  // Gives the terminal back; does nothing when it is not open.
  void Close();
  bool is_open() const { return screen_ != nullptr; }

  void Show(const pc::Frame& frame) override;
  void BeginWait(const pc::Frame& frame, pc::WaitKind kind) override;
  std::vector<uint8_t> TakeTypedBytes(pc::KeyIntake intake) override;
  void DiscardTypedKeys() override;
  void WaitUntil(pc::Clock::Duration deadline, pc::WaitKind kind) override;
  void Beep() override;
  void Finish(const pc::Frame& frame) override;

  // The last frame shown or finished with.
  const std::optional<pc::Frame>& last_frame() const { return last_frame_; }

 private:
  // Throws pc::HostSignal the first time a termination signal is seen; afterwards returns
  // true without throwing.
  bool ThrowIfSignalled();
  // Takes what the terminal has typed into `pending_` (one entry per key), without waiting,
  // up to kMostKeysHeld keys.
  void ReadKeys();
  bool HoldsMostKeys() const;
  // Draws the last frame anew, as after a resize; FollowTerminalSize does that when the
  // terminal's size changed while its keys are left unread.
  void RedrawAll();
  void FollowTerminalSize();
  void HandleCharacter(char32_t character);
  void HandleKeyCode(int code);
  // The PC key of a curses key code, if it stands for one.
  std::optional<pc::Keystroke> KeyForCode(int code) const;
  // Teaches curses the keys of KnownKeySequences that the terminal description leaves out.
  void DefineKnownKeys();
  void Push(const pc::Keystroke& key);
  // Draws the frame into curses (the cells that changed); Flush sends it to the terminal.
  void Draw(const pc::Frame& frame);
  void Flush();
  void PutCell(int row, int column, const pc::Cell& cell, bool blink);
  short PairFor(int foreground, int background);
  void SetCursorVisibility(int visibility);

  const pc::Clock& clock_;
  pc::KeyboardKind keyboard_;
  DisplayKind display_;
  std::ostream* transcript_;
  ScreenFormat transcript_format_;
  struct screen* screen_ = nullptr;
  bool normal_screen_ = false;
  bool clear_at_end_ = false;  // the program's screen is on the terminal's own and not wanted
  bool utf8_ = true;
  int colours_ = 0;  // what the terminal has: 0 (none), 8, 16 or more

  // The most keys read from the terminal and not yet taken by the machine.
  static constexpr size_t kMostKeysHeld = 1024;
  std::vector<pc::Keystroke> known_keys_;     // by key code from kFirstKnownKeyCode
  std::deque<std::vector<uint8_t>> pending_;  // keys typed, not yet taken
  bool pending_announced_ = false;            // a wait already returned for the first pending key
  bool signal_reported_ = false;
  pc::Clock::Duration last_key_read_{-1'000'000};

  std::optional<pc::Frame> last_frame_;
  // What the terminal shows, to send only the cells that changed.
  std::vector<pc::Cell> drawn_;
  int drawn_rows_ = -1;
  int drawn_columns_ = -1;
  bool drawn_blink_ = true;
  bool drawn_too_small_ = false;
  bool redraw_all_ = true;
  bool unsent_ = false;  // drawn into curses, not yet sent to the terminal
  pc::Clock::Duration unsent_since_{0};
  int cursor_visibility_ = -1;
  int cursor_row_ = -1;
  int cursor_column_ = -1;

  std::map<std::pair<int, int>, short> pairs_;
  short next_pair_ = 1;
};

}  // namespace quillbex::host
