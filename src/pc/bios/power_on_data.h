#pragma once

// What the BIOS leaves in its data area at power-on, besides the video mode's record and the
// timer's tick count: the equipment word, the memory size, the empty type-ahead and its bounds,
// the EGA and VGA information bytes, and the keyboard's kind.

#include <cstdint>

#include "pc/bios/adapter_profile.h"
#include "pc/board/memory.h"
#include "pc/machine.h"

namespace quillbex::pc {

// Writes the power-on data of a machine of `config` with `profile`'s adapter, started in text
// mode `mode` (the equipment word's initial video is monochrome for mode 7).
void WritePowerOnData(Memory& memory, const MachineConfig& config, const AdapterProfile& profile,
                      uint8_t mode);

}  // namespace quillbex::pc
