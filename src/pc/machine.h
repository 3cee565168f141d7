#pragma once

// The emulated PC that the system's code runs on: memory with the BIOS data area and text
// video memory, I/O ports, interrupt vectors, the BIOS video and keyboard services, a timer
// ticking 18.2 times a second and the DOS kernel. It is a high-level model: no processor is
// emulated. Hooked interrupt handlers run on the caller's thread whenever the program calls a
// machine service (BIOS, DOS, port I/O) or waits, never at other times.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "pc/board/memory.h"
#include "pc/kernel/dos_kernel.h"
#include "pc/peripherals.h"

namespace quillbex::pc {

enum class MachineClass { kXt, kAt };   // XT: port 61h bit 7 holds the keyboard off
enum class KeyboardKind { k84, k101 };  // k101 sets 0040:0096 bit 4; Ctrl+Break is E0h 46h
enum class AdapterKind {
  kVga,
  kMcga,
  kEga,
  kCga,
  kMda,
  kHercules,
  kHerculesPlus,
  kHerculesInColor
};

struct MachineConfig {
  MachineClass machine_class = MachineClass::kXt;
  KeyboardKind keyboard = KeyboardKind::k101;
  AdapterKind adapter = AdapterKind::kVga;
  uint8_t ega_switches = 0x09;          // EGA only: enhanced colour display, primary
  std::optional<uint8_t> initial_mode;  // default 3 (7 on MDA and Hercules-type cards)
  // 0040:0084 at start; default rows - 1 on EGA, VGA and MCGA, 0 on adapters that keep no
  // count. Given on an EGA or VGA, the screen found at start has that many rows plus one (kept
  // within 25 to 50).
  std::optional<uint8_t> bios_rows_byte;
};

using InterruptHandler = std::function<void()>;

class Machine;

// Interrupts disabled (CLI) until Enable (STI), or until the scope is left, by an exception say,
// when the interrupt flag is put back as it was without delivering anything.
class InterruptsDisabled {
 public:
  explicit InterruptsDisabled(Machine& machine);
  ~InterruptsDisabled();
  InterruptsDisabled(const InterruptsDisabled&) = delete;
  InterruptsDisabled& operator=(const InterruptsDisabled&) = delete;
  void Enable();

 private:
  Machine& machine_;
  bool enabled_before_;
  bool ended_ = false;
};
// The user timer (INT 1Ch), called after the timer ticks with their number: one after each
// tick while the program runs, all that fell due together after a long halt.
using TimerHandler = std::function<void(uint64_t ticks)>;
using CriticalErrorHandler = std::function<CriticalAction(const CriticalError&)>;

// Interrupt numbers the machine raises.
namespace vec {
inline constexpr uint8_t kKeyboard = 0x09;  // a scan code byte is at port 60h
inline constexpr uint8_t kBreak = 0x1B;     // BIOS: Ctrl+Break seen
}  // namespace vec

// INT 10h: the services of the video BIOS that the system uses.
class VideoBios {
 public:
  explicit VideoBios(Machine& machine) : machine_(machine) {}
  struct ModeInfo {
    uint8_t mode;
    uint8_t columns;
    uint8_t page;
  };
  void SetMode(uint8_t mode);  // 00h: clears the screen, cursor top left, 25 rows
  ModeInfo CurrentMode();      // 0Fh
  void SetCursorShape(uint8_t start_line, uint8_t end_line);  // 01h; start bit 5 hides it
  void SetCursorPosition(uint8_t row, uint8_t column, uint8_t page = 0);  // 02h, from 0
  struct CursorInfo {
    uint8_t row, column, start_line, end_line;
  };
  CursorInfo CursorPosition(uint8_t page = 0);  // 03h
  // 06h: scrolls the window up by `lines` (0 blanks it) filling with `attribute`.
  void ScrollUp(uint8_t lines, uint8_t attribute, uint8_t top, uint8_t left, uint8_t bottom,
                uint8_t right);
  void TeletypeOutput(uint8_t character);  // 0Eh: BEL, BS, CR, LF handled; scrolls
  // 1112h: loads the 8x8 ROM font; 43 rows on EGA (or VGA at 350 lines), 50 on VGA at 400.
  // No effect on adapters without it.
  void LoadFont8x8();
  // 1201h/30h: selects 200, 350 or 400 scan lines for the next mode set (VGA); false if refused.
  bool SelectScanLines(int lines);
  // 1A00h: the display combination when the BIOS has the function.
  struct DisplayCodes {
    uint8_t active, alternate;
  };
  std::optional<DisplayCodes> DisplayCombination();
  // 12h/10h: EGA information as the registers come back (BL = 10h when no EGA answered).
  struct EgaRegisters {
    uint8_t bh, bl, ch, cl;
  };
  EgaRegisters EgaInformation();

 private:
  Machine& machine_;
};

// INT 16h: the keyboard services.
class KeyboardBios {
 public:
  explicit KeyboardBios(Machine& machine) : machine_(machine) {}
  // 00h/10h: the next key (scan code high, character low), waiting for one. The standard
  // function translates enhanced keys (E0h in the low byte) as an 84-key BIOS would.
  uint16_t ReadKey(bool enhanced = false);
  // 01h/11h: the next key without taking it; nothing when the type-ahead is empty (the poll
  // then yields until the next tick or key; a poll loop that finds nothing sleeps until a key).
  std::optional<uint16_t> CheckKey(bool enhanced = false);
  uint8_t ShiftFlags();  // 02h: 0040:0017

 private:
  Machine& machine_;
};

class Machine {
 public:
  Machine(const MachineConfig& config, Terminal& terminal, Clock& clock, ClockStore& clock_store,
          DosConfig dos_config);
  ~Machine();
  Machine(const Machine&) = delete;
  Machine& operator=(const Machine&) = delete;

  const MachineConfig& config() const { return config_; }
  Memory& memory() { return memory_; }
  const Memory& memory() const { return memory_; }
  VideoBios& video() { return video_; }
  KeyboardBios& keyboard() { return keyboard_; }
  DosKernel& kernel() { return *kernel_; }
  Terminal& terminal() { return terminal_; }
  Clock& clock() { return clock_; }

  // I/O ports: 60h keyboard data, 61h system control, 20h interrupt controller, the CRT
  // status register (3BAh or 3DAh; its retrace bits follow the adapter's line timing, see
  // pc/board/crt_timing.h), 3BFh Hercules configuration. When the status reads run ahead of the
  // clock (a program waiting for retrace after retrace), the machine lets the clock catch up
  // through the terminal, as the hardware would have taken that long.
  uint8_t In(uint16_t port);
  void Out(uint16_t port, uint8_t value);
  // Reads the status port while bit 0 is 1, then while it is 0, as a program waiting for a new
  // horizontal retrace does, read by read and counted as such.
  void AwaitNewRetrace(uint16_t status_port);

  // Interrupt vectors. Get returns the handler in place (the BIOS's own, or the last one set),
  // so a hook can chain to it and later be taken out by setting it back.
  InterruptHandler GetVector(uint8_t number) const;
  void SetVector(uint8_t number, InterruptHandler handler);
  // The user timer vector (1Ch), got and set the same way.
  TimerHandler GetTimerVector() const;
  void SetTimerVector(TimerHandler handler);
  CriticalErrorHandler GetCriticalErrorVector() const;
  void SetCriticalErrorVector(CriticalErrorHandler handler);
  // Raised by the DOS kernel; with no handler set the answer is Fail.
  CriticalAction RaiseCriticalError(const CriticalError& error);

  // Who looks at the keyboard while interrupts are serviced: nobody; the program through the
  // type-ahead (a scripted person types only when it is empty); or the program waiting for a
  // key press whatever the type-ahead holds (the pause of the keystroke filter).
  enum class KeyDemand { kNone, kTypeAhead, kKeyPress };

  // CLI and STI. While interrupts are disabled nothing is delivered; ticks and keys that fell
  // due meanwhile are delivered as soon as they are enabled again. SetInterruptFlag changes
  // the flag alone.
  void DisableInterrupts();
  void EnableInterrupts();
  void SetInterruptFlag(bool enabled);
  bool interrupts_enabled() const;

  // Delivers what is due: timer ticks (INT 08h, then the vector 1Ch) and typed scan codes (the
  // vector 09h, one byte at a time), telling the terminal whether the program wants a key.
  void ServiceInterrupts(KeyDemand demand = KeyDemand::kNone);

  // The program has nothing to do until a key is typed or `ticks` more timer ticks have
  // fallen due, whichever is first (HLT, with the timer set to wake it then); kUntilKey waits
  // for a key alone. The process sleeps meanwhile, and the ticks that fell due are delivered
  // on waking. Draws the screen first; the first halt of a new wait tells the terminal that a
  // wait of `kind` begins.
  static constexpr uint64_t kUntilKey = UINT64_MAX;
  void Halt(WaitKind kind, uint64_t ticks = 1);

  // The program begins (or goes on) waiting for `kind` without halting yet: draws the screen,
  // and tells the terminal when this is a new wait. Halt calls it; so does a keyboard read or
  // poll that finds the type-ahead empty, before the terminal is asked for a key.
  void BeginWait(WaitKind kind);

  // Empties the type-ahead and throws away the keys typed by now that still wait in the
  // terminal for room in it: nothing typed so far reaches the program.
  void DiscardTypedKeys();

  // Sounds the speaker for a short beep.
  void Beep();

  // Shows video memory on the terminal (after output) when it or the cursor changed since it
  // was last shown.
  void Refresh();
  // Refresh, and the terminal brought up to date at once, although the program does not wait:
  // for output that comes while the machine itself is held up (a host program running), and
  // for each drawing of an animation.
  void Present();

  // The display as it stands: active video segment, rows and cursor.
  Frame Snapshot() const;
  int ScreenRows() const;  // rows of the current text mode

  // Counters for tests: CRT status reads, EOIs sent to port 20h.
  uint64_t crt_status_reads() const { return crt_status_reads_; }
  uint64_t end_of_interrupts() const { return end_of_interrupts_; }

  // Tells the machine that the program did something other than wait, so that the next Halt
  // begins a new wait. Services call it; interrupt handlers do not count.
  void NoteActivity();
  bool in_interrupt() const { return in_interrupt_; }

 private:
  friend class VideoBios;
  friend class KeyboardBios;
  struct State;

  void DeliverTicks(uint64_t ticks);
  void DeliverScanByte(uint8_t byte);
  uint8_t ReadCrtStatus();
  bool IsCrtStatusPort(uint16_t port) const;
  int64_t ClockNs() const;
  // Sleeps (through the terminal) while the beam is well ahead of the clock; true when it did.
  bool KeepPaceWithClock(int64_t beam_ns, int64_t clock_ns);

  MachineConfig config_;
  Terminal& terminal_;
  Clock& clock_;
  Memory memory_;
  VideoBios video_{*this};
  KeyboardBios keyboard_{*this};
  std::unique_ptr<State> state_;
  std::unique_ptr<DosKernel> kernel_;
  bool in_interrupt_ = false;
  uint64_t crt_status_reads_ = 0;
  uint64_t end_of_interrupts_ = 0;
};

}  // namespace quillbex::pc
