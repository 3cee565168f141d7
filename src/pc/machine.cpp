#include "pc/machine.h"

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <span>
#include <type_traits>

#include "pc/bios/power_on_data.h"
#include "pc/bios/video_state.h"
#include "pc/board/ports.h"
#include "pc/board/type_ahead.h"
#include "pc/machine_state.h"

namespace quillbex::pc {
namespace {

// The timer runs at 1193182 / 65536 ticks a second (about 18.2065).
constexpr uint64_t kTimerHz = 1193182;
constexpr uint64_t kTickScale = 65536 * 1000;  // milliseconds x kTimerHz per tick
constexpr uint32_t kTicksPerDay = 0x1800B0;

uint64_t TicksAt(Clock::Duration uptime) {
  const int64_t ms = std::max<int64_t>(0, uptime.count());
  return static_cast<uint64_t>(ms) * kTimerHz / kTickScale;
}

// The first uptime at which tick number `tick` has fallen due.
Clock::Duration TickTime(uint64_t tick) {
  return Clock::Duration(static_cast<int64_t>((tick * kTickScale + kTimerHz - 1) / kTimerHz));
}

// Sets a flag for a scope, such as being inside an interrupt while a handler runs (nothing
// nests then, and nothing counts as the program's activity).
class FlagScope {
 public:
  explicit FlagScope(bool& flag) : flag_(flag), saved_(flag) { flag_ = true; }
  ~FlagScope() { flag_ = saved_; }
  FlagScope(const FlagScope&) = delete;
  FlagScope& operator=(const FlagScope&) = delete;

 private:
  bool& flag_;
  bool saved_;
};

constexpr uint8_t kKeyboardHeldOff = port::kKeyboardClear;  // port 61h bit 7 on an XT

}  // namespace

Machine::Machine(const MachineConfig& config, Terminal& terminal, Clock& clock,
                 ClockStore& clock_store, DosConfig dos_config)
    : config_(config),
      terminal_(terminal),
      clock_(clock),
      state_(std::make_unique<State>(*this, config)) {
  State& s = *state_;
  const AdapterProfile& profile = s.profile;

  s.mode = profile.AcceptedMode(config.initial_mode.value_or(profile.DefaultMode()))
               .value_or(profile.DefaultMode());
  s.SetScanLines(profile.ScanLines(s.mode, s.vga_scan_lines));
  int character_height = profile.CharacterHeight(s.scan_lines);
  const uint8_t rows_byte = config.bios_rows_byte.value_or(profile.keeps_row_count ? 24 : 0);
  if (profile.loads_8x8_font && config.bios_rows_byte) {
    // The screen found at start already has the rows that the BIOS counted.
    s.rows = std::clamp(rows_byte + 1, 25, kTextMemoryRows);
    if (s.rows > 25) character_height = 8;
  }

  BlankTextMemory(memory_, kMonochromeVideoSegment);
  BlankTextMemory(memory_, kColourVideoSegment);
  WriteModeData(memory_, profile, s.mode, s.rows, character_height);
  memory_.Write(bda::kSegment, bda::kRowsMinusOne, rows_byte);

  WritePowerOnData(memory_, config, profile, s.mode);

  // The BIOS counts the ticks since midnight, set from the clock at start.
  const DosDateTime now = clock_.LocalTime();
  const uint64_t ms_of_day =
      ((static_cast<uint64_t>(now.hour) * 60 + static_cast<uint64_t>(now.minute)) * 60 +
       static_cast<uint64_t>(now.second)) *
          1000 +
      static_cast<uint64_t>(now.hundredths) * 10;
  memory_.WriteDword(bda::kSegment, bda::kTickCount,
                     static_cast<uint32_t>(
                         std::min<uint64_t>(ms_of_day * kTimerHz / kTickScale, kTicksPerDay - 1)));
  s.ticks_delivered = TicksAt(clock_.Uptime());

  s.vectors[vec::kKeyboard] = [this] { state_->keyboard_handler(); };
  s.vectors[vec::kBreak] = [] {};
  s.user_timer = [](uint64_t) {};

  kernel_ = std::make_unique<DosKernel>(*this, clock, clock_store, std::move(dos_config));
}

Machine::~Machine() = default;

bool Machine::IsCrtStatusPort(uint16_t port) const {
  const uint16_t crt_base = memory_.ReadWord(bda::kSegment, bda::kCrtBasePort);
  return (crt_base == 0x3B4 || crt_base == 0x3D4) && port == crt_base + port::kCrtStatusOffset;
}

int64_t Machine::ClockNs() const {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(clock_.Uptime()).count();
}

uint8_t Machine::In(uint16_t port) {
  ServiceInterrupts();
  State& s = *state_;
  if (IsCrtStatusPort(port)) return ReadCrtStatus();
  switch (port) {
    case port::kKeyboardData:
      return s.keyboard_data;
    case port::kSystemControl:
      return s.system_control;
    case port::kHerculesConfig:
      return s.profile.hercules ? s.hercules_config : 0xFF;
    default:
      return 0xFF;
  }
}

uint8_t Machine::ReadCrtStatus() {
  State& s = *state_;
  ++crt_status_reads_;
  const int64_t clock_ns = ClockNs();
  const int64_t beam_ns = s.beam.Read(clock_ns);
  const CrtTiming& timing = s.crt_timing;
  const BeamPlace place = s.beam.PlaceAt(timing, beam_ns);
  uint8_t value = CrtStatusBits(timing, place);
  if (s.profile.hercules) {
    // Vertical sync in bit 7 (clear while it is on); the card's identification in bits 4-6.
    if (!InVerticalRetrace(timing, place)) value |= 0x80;
    value |= s.profile.hercules_id;
  }
  KeepPaceWithClock(beam_ns, clock_ns);
  return value;
}

bool Machine::KeepPaceWithClock(int64_t beam_ns, int64_t clock_ns) {
  // A few milliseconds ahead are let run, so that the terminal is asked to wait only now and
  // then; the wait ends early on a key, and the beam goes on either way.
  constexpr int64_t kLeadNs = 2'000'000;
  if (beam_ns - clock_ns <= kLeadNs) return false;
  // Rounded down: the clock never passes the beam by the machine's own waiting.
  const auto deadline = std::chrono::floor<Clock::Duration>(std::chrono::nanoseconds(beam_ns));
  terminal_.WaitUntil(deadline, WaitKind::kPause);
  return true;
}

void Machine::AwaitNewRetrace(uint16_t status_port) {
  if ((in_interrupt_ || !state_->interrupts_enabled) && IsCrtStatusPort(status_port)) {
    // Nothing but the beam can change between these reads (no interrupt is taken), so they
    // are stepped here without going through the port: a window drawn a character at a time
    // waits on tens of thousands of them. The clock is read at the start and after each pause,
    // as a wait lasts one scan line of the machine's time and well under a microsecond of
    // the host's.
    State& s = *state_;
    int64_t clock_ns = ClockNs();
    const auto blank = [&] {
      ++crt_status_reads_;
      const int64_t beam_ns = s.beam.Read(clock_ns);
      const bool blanked =
          (CrtStatusBits(s.crt_timing, s.beam.PlaceAt(s.crt_timing, beam_ns)) & 0x01) != 0;
      if (KeepPaceWithClock(beam_ns, clock_ns)) clock_ns = ClockNs();
      return blanked;
    };
    while (blank()) {
    }
    while (!blank()) {
    }
    return;
  }
  while ((In(status_port) & 0x01) != 0) {
  }
  while ((In(status_port) & 0x01) == 0) {
  }
}

void Machine::Out(uint16_t port, uint8_t value) {
  ServiceInterrupts();
  NoteActivity();
  State& s = *state_;
  switch (port) {
    case port::kInterruptController:
      if (value == port::kEndOfInterrupt) ++end_of_interrupts_;
      break;
    case port::kSystemControl:
      s.system_control = value;
      break;
    case port::kHerculesConfig:
      if (s.profile.hercules) s.hercules_config = value;
      break;
    default:
      break;
  }
}

InterruptHandler Machine::GetVector(uint8_t number) const {
  const auto it = state_->vectors.find(number);
  return it == state_->vectors.end() ? InterruptHandler{} : it->second;
}

void Machine::SetVector(uint8_t number, InterruptHandler handler) {
  state_->vectors[number] = std::move(handler);
}

TimerHandler Machine::GetTimerVector() const { return state_->user_timer; }

void Machine::SetTimerVector(TimerHandler handler) { state_->user_timer = std::move(handler); }

CriticalErrorHandler Machine::GetCriticalErrorVector() const { return state_->critical_error; }

void Machine::SetCriticalErrorVector(CriticalErrorHandler handler) {
  state_->critical_error = std::move(handler);
}

CriticalAction Machine::RaiseCriticalError(const CriticalError& error) {
  const CriticalErrorHandler handler = state_->critical_error;
  if (!handler) return CriticalAction::kFail;
  FlagScope scope(in_interrupt_);
  return handler(error);
}

void Machine::DisableInterrupts() { state_->interrupts_enabled = false; }
void Machine::EnableInterrupts() {
  state_->interrupts_enabled = true;
  ServiceInterrupts();
}
void Machine::SetInterruptFlag(bool enabled) { state_->interrupts_enabled = enabled; }
bool Machine::interrupts_enabled() const { return state_->interrupts_enabled; }

InterruptsDisabled::InterruptsDisabled(Machine& machine)
    : machine_(machine), enabled_before_(machine.interrupts_enabled()) {
  machine_.DisableInterrupts();
}
InterruptsDisabled::~InterruptsDisabled() {
  if (!ended_) machine_.SetInterruptFlag(enabled_before_);
}
void InterruptsDisabled::Enable() {
  ended_ = true;
  machine_.EnableInterrupts();
}

void Machine::ServiceInterrupts(KeyDemand demand) {
  State& s = *state_;
  if (in_interrupt_ || !s.interrupts_enabled) return;
  const uint64_t due = TicksAt(clock_.Uptime());
  if (s.ticks_delivered < due) {
    const uint64_t ticks = due - s.ticks_delivered;
    s.ticks_delivered = due;
    DeliverTicks(ticks);
  }
  const TypeAhead type_ahead(memory_);
  KeyIntake intake = type_ahead.Full() ? KeyIntake::kFull : KeyIntake::kRoom;
  if (demand == KeyDemand::kKeyPress || (demand == KeyDemand::kTypeAhead && type_ahead.Empty())) {
    intake = KeyIntake::kWanted;
  }
  for (const uint8_t byte : terminal_.TakeTypedBytes(intake)) DeliverScanByte(byte);
}

void Machine::DeliverTicks(uint64_t ticks) {
  // However long the halt, the count moves on at once: past midnight it starts again from 0
  // and the midnight flag is set (once, as the BIOS does).
  const uint64_t count = memory_.ReadDword(bda::kSegment, bda::kTickCount) + ticks;
  if (count >= kTicksPerDay) memory_.Write(bda::kSegment, bda::kMidnightFlag, 1);
  memory_.WriteDword(bda::kSegment, bda::kTickCount, static_cast<uint32_t>(count % kTicksPerDay));
  FlagScope scope(in_interrupt_);
  if (const TimerHandler handler = state_->user_timer) handler(ticks);
}

void Machine::DeliverScanByte(uint8_t byte) {
  if (config_.machine_class == MachineClass::kXt &&
      (state_->system_control & kKeyboardHeldOff) != 0) {
    return;  // the keyboard interface is held clear: the byte never arrives
  }
  state_->keyboard_data = byte;
  FlagScope scope(in_interrupt_);
  if (const InterruptHandler handler = GetVector(vec::kKeyboard)) handler();
}

void Machine::BeginWait(WaitKind kind) {
  State& s = *state_;
  Refresh();
  if (!s.waiting || s.wait_kind != kind) {
    s.waiting = true;
    s.wait_kind = kind;
    terminal_.BeginWait(Snapshot(), kind);
  }
}

void Machine::Halt(WaitKind kind, uint64_t ticks) {
  BeginWait(kind);
  const uint64_t wake_tick = state_->ticks_delivered + std::max<uint64_t>(ticks, 1);
  const bool forever = ticks == kUntilKey || wake_tick < state_->ticks_delivered;
  terminal_.WaitUntil(forever ? Terminal::kForever : TickTime(wake_tick), kind);
  ServiceInterrupts();
}

void Machine::NoteActivity() {
  if (!in_interrupt_) state_->waiting = false;
}

void Machine::DiscardTypedKeys() {
  terminal_.DiscardTypedKeys();
  memory_.WriteWord(bda::kSegment, bda::kBufferHead,
                    memory_.ReadWord(bda::kSegment, bda::kBufferTail));
}

void Machine::Beep() { terminal_.Beep(); }

void Machine::Refresh() {
  const uint64_t version = memory_.display_version();
  if (state_->shown_display_version == version) return;
  state_->shown_display_version = version;
  terminal_.Show(Snapshot());
}

void Machine::Present() {
  Refresh();
  // A wait that ends where it begins: the terminal sends what it holds and goes on.
  terminal_.WaitUntil(clock_.Uptime(), WaitKind::kPause);
}

int Machine::ScreenRows() const { return state_->rows; }

Frame Machine::Snapshot() const {
  const State& s = *state_;
  Frame frame;
  frame.rows = s.rows;
  frame.columns = kTextColumns;
  const uint16_t segment = VideoSegment(s.mode);
  // Text memory holds a character and its attribute a cell, as Cell does.
  static_assert(sizeof(Cell) == 2 && offsetof(Cell, character) == 0 &&
                std::is_trivially_copyable_v<Cell>);
  frame.cells.resize(static_cast<size_t>(frame.rows) * kTextColumns);
  memory_.ReadBlock(
      segment, 0,
      std::span(reinterpret_cast<uint8_t*>(frame.cells.data()), frame.cells.size() * sizeof(Cell)));
  const uint16_t position = memory_.ReadWord(bda::kSegment, bda::kCursorPositions);
  frame.cursor_column = position & 0xFF;
  frame.cursor_row = position >> 8;
  const uint16_t shape = memory_.ReadWord(bda::kSegment, bda::kCursorShape);
  const int start_line = shape >> 8;
  frame.cursor_visible = (start_line & 0x20) == 0 && frame.cursor_row < frame.rows &&
                         frame.cursor_column < frame.columns;
  // The shape counts lines of a character cell: 14 in the monochrome mode, 8 (or the 8-line
  // lines a colour BIOS emulates) otherwise.
  const int cell = (s.mode == 7 && s.rows == 25) ? 14 : 8;
  const int first = std::min(start_line & 0x1F, cell - 1);
  const int last = std::min(shape & 0x1F, cell - 1);
  const int covered = last >= first ? last - first + 1 : cell - (first - last - 1);
  frame.cursor_large = covered * 2 >= cell;
  frame.blink = true;
  if (kernel_) {
    frame.dos_time = kernel_->Now();
  } else {
    frame.dos_time = clock_.LocalTime();
  }
  return frame;
}

}  // namespace quillbex::pc
