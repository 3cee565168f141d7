#pragma once

// The I/O ports of the machine that the BIOS and the system's code use.

#include <cstdint>

namespace quillbex::pc::port {

inline constexpr uint16_t kInterruptController = 0x20;  // a write of kEndOfInterrupt ends one
inline constexpr uint8_t kEndOfInterrupt = 0x20;
inline constexpr uint16_t kKeyboardData = 0x60;   // the scan code byte of the interrupt
inline constexpr uint16_t kSystemControl = 0x61;  // bit 7 holds the keyboard clear (XT)
inline constexpr uint8_t kKeyboardClear = 0x80;
inline constexpr uint16_t kMonochromeStatus = 0x3BA;  // the status register of a mono card
inline constexpr uint16_t kHerculesConfig = 0x3BF;
// The CRT status register is the CRT controller's base port (0040:0063) + 6.
inline constexpr uint16_t kCrtStatusOffset = 6;

}  // namespace quillbex::pc::port
