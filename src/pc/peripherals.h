#pragma once

// The peripherals through which the emulated PC meets its host: a terminal (the screen shown,
// keys typed) and a clock, each with a real and a scripted variant in src/host, and the host's
// system log.

#include <chrono>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace quillbex::pc {

// What the program is doing while it waits; a transcript names it.
enum class WaitKind { kPause, kKey, kIdle };

// How ready the machine's keyboard is for the next key when the terminal is asked for keys.
enum class KeyIntake {
  kFull,    // the type-ahead has no room: a key handed over now could be lost, so it waits
  kRoom,    // the type-ahead has room, but the program is not asking for a key
  kWanted,  // the program reads or polls the keyboard with its type-ahead empty, or waits for
            // a key press whatever the type-ahead holds (a pause)
};

struct Cell {
  uint8_t character = ' ';
  uint8_t attribute = 0x07;
  bool operator==(const Cell&) const = default;
};

// A DOS calendar date and time of day.
struct DosDateTime {
  int year = 1980;
  int month = 1;
  int day = 1;
  int hour = 0;
  int minute = 0;
  int second = 0;
  int hundredths = 0;
  bool operator==(const DosDateTime&) const = default;
};

// One picture of the display: the cells of the active text page, the cursor and the DOS clock.
struct Frame {
  int rows = 25;
  int columns = 80;
  std::vector<Cell> cells;  // rows * columns, row by row from the top left
  int cursor_row = 0;       // counted from 0
  int cursor_column = 0;    // counted from 0
  bool cursor_visible = true;
  bool cursor_large = false;  // block shape, as the line editor shows insert mode
  bool blink = true;          // attribute bit 7 blinks (else bright background)
  DosDateTime dos_time;

  const Cell& At(int row, int column) const { return cells[row * columns + column]; }
};

// Thrown by a scripted terminal when the program waits for something that can no longer
// happen: a key after the script is used up, or an idle with nothing left to come.
class ScriptExhausted : public std::runtime_error {
 public:
  ScriptExhausted() : std::runtime_error("key script used up") {}
};

// Thrown by a real terminal's waits when the host asks the program to end (a hang-up or a TERM
// signal): the run ends with exit status 128 + the signal, the terminal restored.
class HostSignal : public std::runtime_error {
 public:
  explicit HostSignal(int signal_number)
      : std::runtime_error("ended by signal"), signal_number_(signal_number) {}
  int signal_number() const { return signal_number_; }

 private:
  int signal_number_;
};

// Time as the machine sees it. The real clock follows the host; the virtual clock of a
// headless run moves only when the terminal waits.
class Clock {
 public:
  using Duration = std::chrono::milliseconds;
  virtual ~Clock() = default;
  // Time elapsed since the machine was switched on; never goes backwards.
  virtual Duration Uptime() const = 0;
  // The host's local civil time now, as a date and time (hundredths included).
  virtual DosDateTime LocalTime() const = 0;
};

class Terminal {
 public:
  virtual ~Terminal() = default;

  // Shows the frame. Called after output that changed the display and before every wait; a
  // real terminal sends only the cells that changed, at the latest when the program waits.
  virtual void Show(const Frame& frame) = 0;

  // The program begins to wait (a pause, a wait for a key, an idle). `frame` is the screen at
  // that moment; a transcript writes it.
  virtual void BeginWait(const Frame& frame, WaitKind kind) = 0;

  // The scan code bytes of the next key typed by now, as a PC keyboard sends them (make and
  // break codes, E0h prefixes, modifiers around the key), without waiting; nothing when no key
  // is typed. A real terminal keeps its keys while `intake` is kFull, so that none is lost; a
  // scripted terminal types an untimed key only when `intake` is kWanted.
  virtual std::vector<uint8_t> TakeTypedBytes(KeyIntake intake) = 0;

  // Waits until the clock's uptime reaches `deadline` or a key is typed, whichever is first;
  // kForever waits for a key alone. A scripted terminal moves its virtual clock instead, at
  // once to the next thing due, and throws ScriptExhausted when nothing is left in the script
  // and `kind` is kKey or kIdle, or the wait is for ever.
  virtual void WaitUntil(Clock::Duration deadline, WaitKind kind) = 0;
  static constexpr Clock::Duration kForever = Clock::Duration::max();

  // Throws away the keys typed by now that the machine has not taken yet (a paste waiting for
  // room in the type-ahead), as the type-ahead itself is emptied. A terminal that holds no
  // typed keys back (a scripted one types its keys when the program asks) has none.
  virtual void DiscardTypedKeys() {}

  virtual void Beep() = 0;

  // The run is over (normal end, error report, lock-out cut short): `frame` is the last screen.
  virtual void Finish(const Frame& frame) = 0;
};

// Where the battery-backed DOS clock offset is kept between runs. A program that the machine
// runs on the host (a clock-card program) cannot call DOS; it sets the DOS clock by storing a
// new offset here itself.
class ClockStore {
 public:
  virtual ~ClockStore() = default;
  virtual std::chrono::milliseconds Load() = 0;
  virtual void Save(std::chrono::milliseconds offset) = 0;
  // Called when a program the machine ran has ended: the offset that program stored, or
  // std::nullopt when the store holds no offset from outside since the machine last looked.
  virtual std::optional<std::chrono::milliseconds> Reread() = 0;
};

// The host's system log, where the program reports what happens at its door (a logon
// recorded, a name refused, the pass-names entered), so that the host keeps and forwards it
// with its own logon messages. A report never holds a secret. Reporting never fails the run:
// a message the log cannot take is counted as lost by the variant that sends it.
class SystemLog {
 public:
  enum class Severity { kInfo, kNotice, kWarning };
  virtual ~SystemLog() = default;
  // `message` is printable ASCII.
  virtual void Report(Severity severity, std::string_view message) = 0;

  // Where the session comes from, as the program that started the recorder tells it ("for
  // account alice on pts/3"; printable ASCII, empty when it told nothing). It is only ever
  // part of the messages, never trusted for anything else.
  void SetOrigin(std::string origin) { origin_ = std::move(origin); }
  const std::string& origin() const { return origin_; }

 private:
  std::string origin_;
};

// A run without a system log.
class NoSystemLog final : public SystemLog {
 public:
  void Report(Severity, std::string_view) override {}
};

}  // namespace quillbex::pc
