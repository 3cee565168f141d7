#include "host/real_terminal.h"

#define NCURSES_NOMACROS
#include <curses.h>
#include <langinfo.h>
#include <poll.h>
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <stdexcept>

#include "host/cp437.h"
#include "host/host_signals.h"
#include "host/key_translation.h"
#include "host/screen_text.h"
#include "host/scripted_terminal.h"
#include "host/terminal_guard.h"

namespace quillbex::host {
namespace {

// How long an Esc waits for the rest of a key's sequence: short, so that Esc alone is quick,
// and long enough for the bytes of one key, which a terminal sends together.
constexpr int kEscapeDelayMilliseconds = 25;

bool Capability(const char* value) {
  return value != nullptr && value != reinterpret_cast<const char*>(-1) && value[0] != '\0';
}

std::string CapabilityString(const char* name) {
  const char* value = tigetstr(name);
  return Capability(value) ? std::string(value) : std::string();
}

std::wstring Widen(const std::string& ascii_or_utf8, bool utf8) {
  std::wstring out;
  if (!utf8) {
    for (char c : ascii_or_utf8) out += static_cast<wchar_t>(static_cast<unsigned char>(c));
    return out;
  }
  std::mbstate_t state{};
  const char* source = ascii_or_utf8.c_str();
  const size_t length = std::mbsrtowcs(nullptr, &source, 0, &state);
  if (length == static_cast<size_t>(-1))
    return std::wstring(ascii_or_utf8.begin(), ascii_or_utf8.end());
  out.resize(length);
  source = ascii_or_utf8.c_str();
  state = {};
  std::mbsrtowcs(out.data(), &source, length, &state);
  return out;
}

void WriteAll(const std::string& bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = write(STDOUT_FILENO, bytes.data() + done, bytes.size() - done);
    if (n <= 0) return;
    done += static_cast<size_t>(n);
  }
}

}  // namespace

RealTerminal::RealTerminal(const pc::Clock& clock, pc::KeyboardKind keyboard, DisplayKind display,
                           std::ostream* transcript, ScreenFormat transcript_format)
    : clock_(clock),
      keyboard_(keyboard),
      display_(display),
      transcript_(transcript),
      transcript_format_(transcript_format) {}

RealTerminal::~RealTerminal() { Close(); }

void RealTerminal::Open(Screen screen) {
  if (screen_ != nullptr) return;
  if (isatty(STDIN_FILENO) == 0 || isatty(STDOUT_FILENO) == 0) {
    throw std::runtime_error(
        "standard input and output must be a terminal (give --keys FILE for a headless run)");
  }
  termios modes_at_start{};
  tcgetattr(STDOUT_FILENO, &modes_at_start);
  screen_ = newterm(nullptr, stdout, stdin);
  if (screen_ == nullptr) {
    const char* term = std::getenv("TERM");
    throw std::runtime_error(std::string("cannot use the terminal (TERM=") +
                             (term != nullptr ? term : "") + ")");
  }
  set_term(screen_);
  const std::string leave_alternate = CapabilityString("rmcup");
  normal_screen_ = screen == Screen::kNormal;
  raw();
  noecho();
  nonl();
  intrflush(stdscr, FALSE);
  keypad(stdscr, TRUE);
  meta(stdscr, TRUE);
  nodelay(stdscr, TRUE);
  scrollok(stdscr, FALSE);
  leaveok(stdscr, FALSE);
  set_escdelay(kEscapeDelayMilliseconds);
  colours_ = 0;
  if (has_colors() && start_color() == OK) colours_ = COLORS;
  utf8_ = std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0;

  ArmTerminalGuard(STDOUT_FILENO, modes_at_start,
                   (normal_screen_ ? std::string() : leave_alternate) + CapabilityString("cnorm") +
                       CapabilityString("sgr0") + CapabilityString("rmkx"));
  pairs_.clear();
  next_pair_ = 1;
  cursor_visibility_ = -1;
  redraw_all_ = true;
  werase(stdscr);
  wrefresh(stdscr);  // curses enters the alternate screen with its first refresh
  if (normal_screen_ && !leave_alternate.empty()) {
    // Going back to the normal screen at once keeps the program's screens on the terminal's
    // own; the next refresh paints it all again.
    WriteAll(leave_alternate);
    clearok(curscr, TRUE);
  }
  if (last_frame_) Draw(*last_frame_);
}

void RealTerminal::Close() {
  if (screen_ == nullptr) return;
  curs_set(1);
  endwin();
  if (normal_screen_) {
    // Leaving the alternate screen (which curses does again at the end) may put the cursor
    // back where it was at start; the user's prompt belongs below the program's last screen.
    const char* address = tigetstr("cup");
    if (Capability(address)) {
      const char* move = tiparm(address, std::max(LINES - 1, 0), 0);
      if (move != nullptr) WriteAll(move);
    }
  }
  delscreen(screen_);
  screen_ = nullptr;
  DisarmTerminalGuard();
}

bool RealTerminal::ThrowIfSignalled() {
  const int signal_number = PendingTerminationSignal();
  if (signal_number == 0) return false;
  if (signal_reported_) return true;
  // Once only: clean-up code that runs while the exception unwinds may wait or read keys again.
  signal_reported_ = true;
  throw pc::HostSignal(signal_number);
}

void RealTerminal::Show(const pc::Frame& frame) {
  last_frame_ = frame;
  Draw(frame);
}

void RealTerminal::BeginWait(const pc::Frame& frame, pc::WaitKind kind) {
  if (transcript_ != nullptr)
    *transcript_ << TranscriptEntry(frame, WaitKindName(kind), transcript_format_);
}

void RealTerminal::Finish(const pc::Frame& frame) {
  Show(frame);
  if (transcript_ != nullptr) *transcript_ << TranscriptEntry(frame, "end", transcript_format_);
}

void RealTerminal::Beep() {
  if (screen_ != nullptr) beep();
}

// ---------------------------------------------------------------------------------------------
// Keys

void RealTerminal::Push(const pc::Keystroke& key) { pending_.push_back(pc::ScanBytes(key)); }

void RealTerminal::HandleCharacter(char32_t character) {
  if (auto key = TranslateCharacter(character, keyboard_)) Push(*key);
}

void RealTerminal::HandleKeyCode(int code) {
  if (code == KEY_RESIZE) {
    redraw_all_ = true;
    werase(stdscr);
    clearok(curscr, TRUE);
    if (last_frame_) Draw(*last_frame_);
    return;
  }
  const char* name = keyname(code);
  if (auto key = TranslateKeyCode(code, name != nullptr ? name : "", keyboard_)) Push(*key);
}

void RealTerminal::ReadKeys() {
  if (screen_ == nullptr) return;
  wint_t value = 0;
  for (;;) {
    const int kind = wget_wch(stdscr, &value);
    if (kind == ERR) break;
    if (kind == KEY_CODE_YES) {
      HandleKeyCode(static_cast<int>(value));
      continue;
    }
    if (value != 0x1B) {
      HandleCharacter(static_cast<char32_t>(value));
      continue;
    }
    // Esc: when another key came with it, the terminal sent Alt with that key.
    wint_t next = 0;
    const int next_kind = wget_wch(stdscr, &next);
    if (next_kind == OK) {
      if (auto key = TranslateAltCharacter(static_cast<char32_t>(next), keyboard_)) {
        Push(*key);
        continue;
      }
      HandleCharacter(0x1B);
      HandleCharacter(static_cast<char32_t>(next));
    } else if (next_kind == KEY_CODE_YES && next != KEY_RESIZE) {
      const char* name = keyname(static_cast<int>(next));
      std::optional<pc::Keystroke> key =
          TranslateKeyCode(static_cast<int>(next), name != nullptr ? name : "", keyboard_);
      if (key) {
        key->alt = true;  // some terminals send Alt with a cursor key this way
        Push(*key);
      } else {
        HandleCharacter(0x1B);
      }
    } else {
      HandleCharacter(0x1B);
      if (next_kind == KEY_CODE_YES) HandleKeyCode(static_cast<int>(next));
    }
  }
}

std::vector<uint8_t> RealTerminal::TakeTypedBytes(bool /*wants_key*/) {
  // No HostSignal here: the machine takes keys on every service call, destructors included;
  // the program's next wait ends it.
  ReadKeys();
  if (pending_.empty()) return {};
  // One key at a time, as a keyboard sends them; the rest follow on the next calls.
  std::vector<uint8_t> bytes = std::move(pending_.front());
  pending_.pop_front();
  pending_announced_ = false;
  return bytes;
}

void RealTerminal::WaitUntil(pc::Clock::Duration deadline, pc::WaitKind /*kind*/) {
  ReadKeys();
  for (;;) {
    if (ThrowIfSignalled()) return;  // the program is on its way out: no more waiting
    // A key already typed ends one wait; if the machine does not take it (the keyboard is
    // held off), later waits sleep until the deadline or another key.
    if (!pending_.empty() && !pending_announced_) {
      pending_announced_ = true;
      return;
    }
    const pc::Clock::Duration now = clock_.Uptime();
    if (now >= deadline) return;
    const auto timeout = std::min<long long>((deadline - now).count(), 60'000);
    pollfd fds[2] = {{screen_ != nullptr ? STDIN_FILENO : -1, POLLIN, 0},
                     {TerminationWakeFd(), POLLIN, 0}};
    const int ready = poll(fds, 2, static_cast<int>(timeout));
    if (ready < 0) {
      if (errno == EINTR) ReadKeys();  // a resize, or a signal noted above
      continue;
    }
    if (ready == 0) continue;
    if ((fds[0].revents & (POLLHUP | POLLERR | POLLNVAL)) != 0) {
      throw pc::HostSignal(SIGHUP);  // the terminal went away
    }
    if ((fds[0].revents & POLLIN) != 0) {
      const size_t before = pending_.size();
      ReadKeys();
      if (pending_.size() > before) {
        pending_announced_ = true;
        return;
      }
    }
  }
}

// ---------------------------------------------------------------------------------------------
// Screen

short RealTerminal::PairFor(int foreground, int background) {
  if (foreground < 0 || background < 0 || colours_ < 8) return 0;
  const auto key = std::make_pair(foreground, background);
  if (auto it = pairs_.find(key); it != pairs_.end()) return it->second;
  if (next_pair_ < std::min(COLOR_PAIRS, 32767)) {
    const short pair = next_pair_++;
    init_pair(pair, static_cast<short>(foreground), static_cast<short>(background));
    pairs_[key] = pair;
    return pair;
  }
  // Out of pairs: keep at least the background.
  for (const auto& [colours, pair] : pairs_) {
    if (colours.second == background) return pair;
  }
  return 0;
}

void RealTerminal::PutCell(int row, int column, const pc::Cell& cell, bool blink) {
  const CellLook look = LookOf(cell.attribute, blink, display_, colours_);
  attr_t attributes = A_NORMAL;
  if (look.bold) attributes |= A_BOLD;
  if (look.blink) attributes |= A_BLINK;
  if (look.underline) attributes |= A_UNDERLINE;
  if (look.reverse) attributes |= A_REVERSE;
  const short pair = PairFor(look.foreground, look.background);
  const uint8_t character = look.invisible ? ' ' : cell.character;
  if (utf8_) {
    const wchar_t glyph[2] = {static_cast<wchar_t>(Cp437ToUnicode(character)), L'\0'};
    cchar_t wide{};
    setcchar(&wide, glyph, attributes, pair, nullptr);
    mvwadd_wch(stdscr, row, column, &wide);
  } else {
    const NarrowGlyph glyph = Cp437ToNarrow(character);
    chtype narrow = glyph.line_drawing
                        ? NCURSES_ACS(glyph.character)
                        : static_cast<chtype>(static_cast<unsigned char>(glyph.character));
    mvwaddch(stdscr, row, column, narrow | attributes | static_cast<chtype>(COLOR_PAIR(pair)));
  }
}

void RealTerminal::SetCursorVisibility(int visibility) {
  if (visibility == cursor_visibility_) return;
  cursor_visibility_ = visibility;
  if (curs_set(visibility) == ERR && visibility == 2) curs_set(1);
}

void RealTerminal::Draw(const pc::Frame& frame) {
  if (screen_ == nullptr) return;
  if (frame.rows <= 0 || frame.columns <= 0 ||
      frame.cells.size() < static_cast<size_t>(frame.rows) * static_cast<size_t>(frame.columns)) {
    return;
  }
  const int lines = LINES;
  const int columns = COLS;
  const bool too_small = lines < frame.rows || columns < frame.columns;
  if (redraw_all_ || frame.rows != drawn_rows_ || frame.columns != drawn_columns_ ||
      frame.blink != drawn_blink_ || too_small != drawn_too_small_) {
    redraw_all_ = true;
    werase(stdscr);
    drawn_.assign(frame.cells.size(), pc::Cell{});
    drawn_rows_ = frame.rows;
    drawn_columns_ = frame.columns;
    drawn_blink_ = frame.blink;
    drawn_too_small_ = too_small;
  }
  // A terminal too small for the screen gets the screen as far as it fits and, on its last
  // line, a message.
  const int rows_shown = std::max(0, std::min(frame.rows, too_small ? lines - 1 : lines));
  const int columns_shown = std::min(frame.columns, columns);
  bool changed = redraw_all_;
  for (int row = 0; row < rows_shown; ++row) {
    for (int column = 0; column < columns_shown; ++column) {
      const size_t index = static_cast<size_t>(row) * static_cast<size_t>(frame.columns) +
                           static_cast<size_t>(column);
      const pc::Cell& cell = frame.cells[index];
      if (!redraw_all_ && drawn_[index] == cell) continue;
      PutCell(row, column, cell, frame.blink);
      drawn_[index] = cell;
      changed = true;
    }
  }
  if (too_small && lines > 0 && redraw_all_) {
    const std::string message = "Terminal is " + std::to_string(columns) + "x" +
                                std::to_string(lines) + "; quillbex needs " +
                                std::to_string(frame.columns) + "x" + std::to_string(frame.rows) +
                                (utf8_ ? " \u2014 " : " - ") + "enlarge it";
    const std::wstring wide = Widen(message, utf8_);
    wattrset(stdscr, A_REVERSE);
    mvwaddnwstr(stdscr, lines - 1, 0, wide.c_str(),
                std::min<int>(columns, static_cast<int>(wide.size())));
    wattrset(stdscr, A_NORMAL);
  }
  redraw_all_ = false;

  const bool cursor_shown = frame.cursor_visible && frame.cursor_row >= 0 &&
                            frame.cursor_row < rows_shown && frame.cursor_column >= 0 &&
                            frame.cursor_column < columns_shown;
  if (cursor_shown) {
    SetCursorVisibility(frame.cursor_large ? 2 : 1);
    if (frame.cursor_row != cursor_row_ || frame.cursor_column != cursor_column_) changed = true;
    cursor_row_ = frame.cursor_row;
    cursor_column_ = frame.cursor_column;
    wmove(stdscr, cursor_row_, cursor_column_);
  } else {
    SetCursorVisibility(0);
  }
  if (changed) wrefresh(stdscr);
}

}  // namespace quillbex::host
