#pragma once

// The BIOS keyboard interrupt handler (the default of vector 09h): reads the scan code byte at
// port 60h, keeps the shift and lock flags at 0040:0017, 0040:0018 and 0040:0096, turns make
// codes into key words for the type-ahead (a beep when it is full), handles Ctrl+Break and the
// Alt number, ignores the Pause sequence and acknowledges the interrupt at port 20h.

#include <cstdint>

namespace quillbex::pc {

class Machine;

class BiosKeyboardHandler {
 public:
  explicit BiosKeyboardHandler(Machine& machine) : machine_(machine) {}
  void operator()();

 private:
  void Process(uint8_t byte);
  void Modifier(uint8_t code, bool extended, bool release);
  void LockKey(uint8_t code, bool extended, bool release);
  void MakeKey(uint8_t code, bool extended);
  void Break();
  void Store(uint16_t key);
  uint8_t Bda(uint16_t offset) const;
  void SetBda(uint16_t offset, uint8_t value);

  Machine& machine_;
};

}  // namespace quillbex::pc
