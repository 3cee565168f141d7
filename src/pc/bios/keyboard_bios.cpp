#include "pc/bios/key_codes.h"
#include "pc/board/type_ahead.h"
#include "pc/machine.h"
#include "pc/machine_state.h"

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
    machine_.Halt(WaitKind::kKey, Machine::kUntilKey);
  }
}

std::optional<uint16_t> KeyboardBios::CheckKey(bool enhanced) {
  const Machine::State& s = *machine_.state_;
  const bool polling_on = s.waiting && s.wait_kind == WaitKind::kKey;
  if (TypeAhead(machine_.memory_).Empty()) machine_.BeginWait(WaitKind::kKey);
  machine_.ServiceInterrupts(Machine::KeyDemand::kTypeAhead);
  if (const std::optional<uint16_t> key = FirstKey(machine_.memory_, enhanced)) {
    machine_.NoteActivity();
    return key;
  }
  // A poll that finds nothing yields until the next tick or key. Polls that go on finding
  // nothing, with nothing else done in between, are a "press any key" loop: they halt until a
  // key, so that the loop sleeps and a virtual clock moves on to the next key due.
  machine_.Halt(WaitKind::kKey, polling_on ? Machine::kUntilKey : 1);
  return std::nullopt;
}

uint8_t KeyboardBios::ShiftFlags() {
  machine_.ServiceInterrupts();
  return machine_.memory_.Read(bda::kSegment, bda::kKeyboardFlags);
}

}  // namespace quillbex::pc
