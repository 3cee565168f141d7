#include "pc/key_codes.h"
#include "pc/machine.h"
#include "pc/type_ahead.h"

namespace quillbex::pc {
namespace {

// The first key in the type-ahead as the read function gives it. The standard functions drop
// the keys they cannot give (as an 84-key BIOS never stored them) on the way.
std::optional<uint16_t> FirstKey(Memory& memory, bool enhanced) {
  TypeAhead buffer(memory);
  while (const std::optional<uint16_t> key = buffer.Peek()) {
    if (enhanced) return key;
    if (const std::optional<uint16_t> standard = StandardKeyWord(*key)) return standard;
    buffer.Pop();
  }
  return std::nullopt;
}

}  // namespace

uint16_t KeyboardBios::ReadKey(bool enhanced) {
  // With the type-ahead empty the program waits for a key, even when one is typed at once.
  if (TypeAhead(machine_.memory_).Empty()) machine_.BeginWait(WaitKind::kKey);
  for (;;) {
    machine_.ServiceInterrupts(Machine::KeyDemand::kTypeAhead);
    if (const std::optional<uint16_t> key = FirstKey(machine_.memory_, enhanced)) {
      TypeAhead(machine_.memory_).Pop();
      machine_.NoteActivity();
      return *key;
    }
    machine_.Halt(WaitKind::kKey);
  }
}

std::optional<uint16_t> KeyboardBios::CheckKey(bool enhanced) {
  if (TypeAhead(machine_.memory_).Empty()) machine_.BeginWait(WaitKind::kKey);
  machine_.ServiceInterrupts(Machine::KeyDemand::kTypeAhead);
  if (const std::optional<uint16_t> key = FirstKey(machine_.memory_, enhanced)) {
    machine_.NoteActivity();
    return key;
  }
  // A poll that finds nothing yields until the next tick or key: a polling loop neither spins
  // the processor nor stalls a virtual clock.
  machine_.Halt(WaitKind::kKey);
  return std::nullopt;
}

uint8_t KeyboardBios::ShiftFlags() {
  machine_.ServiceInterrupts();
  return machine_.memory_.Read(bda::kSegment, bda::kKeyboardFlags);
}

}  // namespace quillbex::pc
