// The real terminal's keys: what curses reads from the terminal becomes the scan codes of a PC
// keyboard, kept until the machine's type-ahead has room for them.

#define NCURSES_NOMACROS
#include <sys/ioctl.h>

#include <chrono>

#include "host/curses_library.h"
#include "host/key_translation.h"
#include "host/real_terminal.h"

namespace quillbex::host {
namespace {

// How often the terminal is read while the program works without waiting: often enough that
// typing feels immediate, rarely enough that the work makes no system call per service.
constexpr pc::Clock::Duration kKeyReadInterval = std::chrono::milliseconds(10);

// Key codes for the sequences curses learns from KnownKeySequences: far above its own codes
// (and those it numbers for the description's extended keys), below its limit of 65535.
constexpr int kFirstKnownKeyCode = 0x7000;

}  // namespace

void RealTerminal::Push(const pc::Keystroke& key) { pending_.push_back(pc::ScanBytes(key)); }

void RealTerminal::HandleCharacter(char32_t character) {
  if (auto key = TranslateCharacter(character, keyboard_)) Push(*key);
}

void RealTerminal::DefineKnownKeys() {
  known_keys_.clear();
  for (const KnownKeySequence& known : KnownKeySequences(keyboard_)) {
    // Only bytes the description leaves free: its own keys, and the keys its sequences begin
    // with, keep their meaning.
    if (key_defined(known.bytes.c_str()) != 0) continue;
    const int code = kFirstKnownKeyCode + static_cast<int>(known_keys_.size());
    if (define_key(known.bytes.c_str(), code) == OK) known_keys_.push_back(known.key);
  }
}

std::optional<pc::Keystroke> RealTerminal::KeyForCode(int code) const {
  if (code >= kFirstKnownKeyCode &&
      code - kFirstKnownKeyCode < static_cast<int>(known_keys_.size())) {
    return known_keys_[static_cast<size_t>(code - kFirstKnownKeyCode)];
  }
  const char* name = keyname(code);
  return TranslateKeyCode(code, name != nullptr ? name : "", keyboard_);
}

void RealTerminal::RedrawAll() {
  redraw_all_ = true;
  werase(stdscr);
  clearok(curscr, TRUE);
  if (last_frame_) {
    Draw(*last_frame_);
    Flush();
  }
}

void RealTerminal::FollowTerminalSize() {
  if (screen_ == nullptr) return;
  winsize size{};
  if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) != 0 || size.ws_row == 0 || size.ws_col == 0) {
    return;
  }
  if (size.ws_row == LINES && size.ws_col == COLS) return;
  resizeterm(size.ws_row, size.ws_col);
  RedrawAll();
}

void RealTerminal::HandleKeyCode(int code) {
  if (code == KEY_RESIZE) {
    RedrawAll();
    return;
  }
  if (auto key = KeyForCode(code)) Push(*key);
}

bool RealTerminal::HoldsMostKeys() const { return pending_.size() >= kMostKeysHeld; }

void RealTerminal::ReadKeys() {
  if (screen_ == nullptr) return;
  last_key_read_ = clock_.Uptime();
  wint_t value = 0;
  // Keys beyond kMostKeysHeld stay in the terminal until the machine has taken some, so that
  // a flood of typing (a huge paste at the lock-out, which takes none) costs no memory.
  while (!HoldsMostKeys()) {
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
      std::optional<pc::Keystroke> key = KeyForCode(static_cast<int>(next));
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

std::vector<uint8_t> RealTerminal::TakeTypedBytes(pc::KeyIntake intake) {
  // No HostSignal here: the machine takes keys on every service call, destructors included;
  // the program's next wait ends it.
  if (pending_.empty() && clock_.Uptime() - last_key_read_ >= kKeyReadInterval) ReadKeys();
  // A key goes to the machine only when its type-ahead has room: a paste or a fast typist
  // waits here instead of overflowing it.
  if (pending_.empty() || intake == pc::KeyIntake::kFull) return {};
  // One key at a time, as a keyboard sends them; the rest follow on the next calls.
  std::vector<uint8_t> bytes = std::move(pending_.front());
  pending_.pop_front();
  pending_announced_ = false;
  return bytes;
}

void RealTerminal::DiscardTypedKeys() {
  // Everything typed by now, also what waits in the terminal behind a full queue.
  do {
    pending_.clear();
    ReadKeys();
  } while (!pending_.empty());
  pending_announced_ = false;
}

}  // namespace quillbex::host
