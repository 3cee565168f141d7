#include "host/real_terminal.h"

#define NCURSES_NOMACROS
#include <langinfo.h>
#include <poll.h>
#include <signal.h>
#include <term.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

#include "host/curses_library.h"
#include "host/host_signals.h"
#include "host/screen_text.h"
#include "host/scripted_terminal.h"
#include "host/terminal_description.h"
#include "host/terminal_guard.h"

namespace quillbex::host {
namespace {

// How long an Esc waits for the rest of a key's sequence: short, so that Esc alone is quick,
// and long enough for the bytes of one key, which a terminal sends together.
constexpr int kEscapeDelayMilliseconds = 25;

// The longest single sleep of a wait: a wait for a key alone wakes this rarely while nothing
// happens.
constexpr long long kLongestSleepMilliseconds = 60'000;

bool Capability(const char* value) {
  return value != nullptr && value != reinterpret_cast<const char*>(-1) && value[0] != '\0';
}

std::string CapabilityString(const char* name) {
  const char* value = tigetstr(name);
  return Capability(value) ? WithoutPadding(value) : std::string();
}

void WriteAll(const std::string& bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = write(STDOUT_FILENO, bytes.data() + done, bytes.size() - done);
    if (n <= 0) return;
    done += static_cast<size_t>(n);
  }
}

// Empties a capability in the loaded description, so that curses sends nothing for it.
void EmptyCapability(const char* name) {
  char* value = tigetstr(name);
  if (Capability(value)) value[0] = '\0';
}

std::string TermName() {
  const char* term = std::getenv("TERM");
  return term != nullptr ? term : "";
}

}  // namespace

void CheckTerminalCanShowScreen() {
  int status = 0;
  if (setupterm(nullptr, STDOUT_FILENO, &status) != OK) {
    throw std::runtime_error("cannot use the terminal (TERM=" + TermName() +
                             "): no description of it is installed");
  }
  // A screen program needs to place the cursor; a printing or "dumb" terminal cannot.
  const bool addressable =
      Capability(tigetstr("cup")) && tigetflag("hc") <= 0 && tigetflag("gn") <= 0;
  del_curterm(cur_term);
  cur_term = nullptr;
  if (!addressable) {
    throw std::runtime_error("the terminal (TERM=" + TermName() +
                             ") cannot show the screen: it has no cursor addressing");
  }
}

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
  CheckTerminalCanShowScreen();
  termios modes_at_start{};
  tcgetattr(STDOUT_FILENO, &modes_at_start);
  {
    // Curses reads the description while it starts; tmux gets one that says it erases in the
    // background colour, so coloured screens are cleared rather than written blank by blank.
    const ErasingDescription erasing;
    screen_ = newterm(nullptr, stdout, stdin);
  }
  if (screen_ == nullptr) {
    throw std::runtime_error("cannot use the terminal (TERM=" + TermName() + ")");
  }
  set_term(screen_);
  const std::string leave_alternate = CapabilityString("rmcup");
  normal_screen_ = screen == Screen::kNormal;
  if (normal_screen_) {
    // endwin() leaves the alternate screen with rmcup, which on many terminals (xterm-mono,
    // rxvt, gnome) erases the normal screen as well, where the last picture is to stay: curses
    // is left without the strings. (It has queued smcup already; see below.)
    EmptyCapability("rmcup");
    EmptyCapability("smcup");
  }
  // Without an alternate screen the program's screen would stay on the terminal's own at the
  // end, names and all: it is cleared then.
  clear_at_end_ = !normal_screen_ && leave_alternate.empty();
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
  DefineKnownKeys();
  colours_ = 0;
  if (has_colors() && start_color() == OK) colours_ = COLORS;
  utf8_ = std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0;

  ArmTerminalGuard(STDOUT_FILENO, modes_at_start,
                   (normal_screen_ ? std::string() : leave_alternate) +
                       (clear_at_end_ ? CapabilityString("clear") : std::string()) +
                       CapabilityString("cnorm") + CapabilityString("sgr0") +
                       CapabilityString("rmkx"));
  pairs_.clear();
  next_pair_ = 1;
  cursor_visibility_ = -1;
  redraw_all_ = true;
  unsent_ = false;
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
  Flush();
  if (clear_at_end_) {
    wattrset(stdscr, A_NORMAL);
    wbkgdset(stdscr, ' ');
    werase(stdscr);
    clearok(curscr, TRUE);
    wrefresh(stdscr);
  }
  curs_set(1);
  endwin();
  if (normal_screen_) {
    // The user's prompt belongs below the program's last screen, wherever curses left the
    // cursor.
    const char* address = tigetstr("cup");
    if (Capability(address)) {
      const char* move = curses::ApplyTwoParameters(address, std::max(LINES - 1, 0), 0);
      if (move != nullptr) WriteAll(WithoutPadding(move));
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

void RealTerminal::BeginWait(const pc::Frame& frame, pc::WaitKind kind) {
  if (transcript_ != nullptr) {
    *transcript_ << TranscriptEntry(frame, WaitKindName(kind), transcript_format_);
  }
}

void RealTerminal::Finish(const pc::Frame& frame) {
  Show(frame);
  Flush();
  if (transcript_ != nullptr) *transcript_ << TranscriptEntry(frame, "end", transcript_format_);
}

void RealTerminal::Beep() {
  if (screen_ == nullptr) return;
  Flush();
  beep();
}

void RealTerminal::WaitUntil(pc::Clock::Duration deadline, pc::WaitKind /*kind*/) {
  // What the program drew before it waits goes out now, in one update.
  Flush();
  ReadKeys();
  for (;;) {
    if (ThrowIfSignalled()) return;  // the program is on its way out: no more waiting
    // A key already typed ends one wait; if the machine does not take it (the keyboard is
    // held off, the type-ahead is full), later waits sleep until the deadline or another key.
    if (!pending_.empty() && !pending_announced_) {
      pending_announced_ = true;
      return;
    }
    const pc::Clock::Duration now = clock_.Uptime();
    if (now >= deadline) return;
    const auto timeout = std::min<long long>((deadline - now).count(), kLongestSleepMilliseconds);
    // With the most keys held, the terminal is not read until the machine takes some: its
    // further keys wait there (a hang-up is still seen), and a resize is followed by asking
    // its size.
    const auto terminal_events = static_cast<short>(HoldsMostKeys() ? 0 : POLLIN);
    pollfd fds[2] = {{screen_ != nullptr ? STDIN_FILENO : -1, terminal_events, 0},
                     {TerminationWakeFd(), POLLIN, 0}};
    const int ready = poll(fds, 2, static_cast<int>(timeout));
    if (ready < 0) {
      if (errno == EINTR) {  // a resize, or a signal noted above
        ReadKeys();
        if (HoldsMostKeys()) FollowTerminalSize();
      }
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

}  // namespace quillbex::host
