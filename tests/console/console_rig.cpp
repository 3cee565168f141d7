/*
 * Builds machines with a console hooked in and feeds them keys, from a key script or as raw scan
 * codes. Raw bytes queue in the terminal until the machine services its interrupts, and then meet
 * the console's keyboard hook first. Bytes the hook passes on reach a recording wrapper round the
 * BIOS handler, which must be on the vector before the console installs. Time is virtual, so waits
 * move a clock instead of sleeping.
 */
#include "console_rig.h"

namespace quillbex::console {
namespace {

quillbex::testing::TestMachineOptions Options(const std::string& keys,
                                              const pc::MachineConfig& config) {
  quillbex::testing::TestMachineOptions options;
  options.keys = keys;
  options.machine = config;
  return options;
}

}  // namespace

// The test machine is declared before the console, so it exists when the console is built on it
// and is destroyed after it.
ConsoleRig::ConsoleRig(const std::string& keys, pc::MachineConfig config)
    : test_machine_(Options(keys, config)),
      console_(std::make_unique<Console>(test_machine_.machine())) {
  console_->Install();
}

ConsoleRig::~ConsoleRig() = default;

// Callers count from 1 and the frame from 0, so row 1, column 1 is frame cell (0, 0).
pc::Cell ConsoleRig::CellAt(int row, int column) {
  const pc::Frame frame = machine().Snapshot();
  return frame.At(row - 1, column - 1);
}

// The intake is ignored: the whole queue is handed over even when the type-ahead is full.
std::vector<uint8_t> ByteTerminal::TakeTypedBytes(pc::KeyIntake) {
  std::vector<uint8_t> bytes(queue_.begin(), queue_.end());
  queue_.clear();
  return bytes;
}

void ByteTerminal::WaitUntil(pc::Clock::Duration deadline, pc::WaitKind kind) {
  // A wait that nothing can end would never return: end the test run instead.
  constexpr int kHopeless = 100000;
  // Only waits in a row with an empty queue count. A pause with a deadline may go on up to the
  // limit, while any other wait on an empty queue ends at once.
  idle_waits_ = queue_.empty() ? idle_waits_ + 1 : 0;
  if (queue_.empty() &&
      (kind != pc::WaitKind::kPause || idle_waits_ > kHopeless || deadline == kForever)) {
    throw pc::ScriptExhausted();
  }
  if (deadline != kForever) clock_.AdvanceTo(deadline);
}

RawKeyboardRig::RawKeyboardRig(pc::MachineConfig config) {
  pc::DosConfig dos;
  dos.drives['C'] = drive_c_.path();
  machine_ = std::make_unique<pc::Machine>(config, terminal_, clock_, clock_store_, dos);
  // Notes what reaches the BIOS handler; the console's hook chains to this.
  const pc::InterruptHandler bios = machine_->GetVector(pc::vec::kKeyboard);
  machine_->SetVector(pc::vec::kKeyboard, [this, bios] {
    bios_bytes_.push_back(machine_->In(0x60));
    bios();
  });
  console_ = std::make_unique<Console>(*machine_);
  console_->Install();
}

RawKeyboardRig::~RawKeyboardRig() = default;

void RawKeyboardRig::SetFlags(uint8_t flags) {
  machine_->memory().Write(pc::bda::kSegment, pc::bda::kKeyboardFlags, flags);
}

uint8_t RawKeyboardRig::Flags() {
  return machine_->memory().Read(pc::bda::kSegment, pc::bda::kKeyboardFlags);
}

void RawKeyboardRig::Feed(const std::vector<uint8_t>& bytes) {
  terminal_.Type(bytes);
  // Every byte is its own interrupt; give the machine as many chances as there are bytes.
  for (size_t i = 0; i <= bytes.size(); ++i)
    machine_->ServiceInterrupts(pc::Machine::KeyDemand::kTypeAhead);
}

std::vector<uint16_t> RawKeyboardRig::TypeAhead() {
  const pc::Memory& memory = machine_->memory();
  std::vector<uint16_t> keys;
  uint16_t head = memory.ReadWord(pc::bda::kSegment, pc::bda::kBufferHead);
  const uint16_t tail = memory.ReadWord(pc::bda::kSegment, pc::bda::kBufferTail);
  while (head != tail) {
    keys.push_back(memory.ReadWord(pc::bda::kSegment, head));
    head = static_cast<uint16_t>(head + 2);
    // The buffer is a ring, so keys stored past its end continue at its start and are still read
    // oldest first. Only the local head moves.
    if (head >= pc::bda::kBufferEnd) head = pc::bda::kBufferStart;
  }
  return keys;
}

bool RawKeyboardRig::BreakFlagSet() {
  return (machine_->memory().Read(pc::bda::kSegment, pc::bda::kBreakFlag) & 0x80) != 0;
}

}  // namespace quillbex::console
