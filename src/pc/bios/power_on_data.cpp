/*
 * Seeds the BIOS data area fields that describe the machine rather than the current screen. The
 * type-ahead starts with head equal to tail, the state TypeAhead reads as empty; zeroed memory
 * would put both outside the ring.
 */
#include "pc/bios/power_on_data.h"

namespace quillbex::pc {

void WritePowerOnData(Memory& memory, const MachineConfig& config, const AdapterProfile& profile,
                      uint8_t mode) {
  const bool monochrome = profile.monochrome_only || mode == 7;
  memory.WriteWord(bda::kSegment, bda::kEquipmentWord, monochrome ? 0x0030 : 0x0020);
  memory.WriteWord(bda::kSegment, bda::kMemorySize, 640);
  memory.WriteWord(bda::kSegment, bda::kBufferHead, bda::kBufferStart);
  memory.WriteWord(bda::kSegment, bda::kBufferTail, bda::kBufferStart);
  memory.WriteWord(bda::kSegment, bda::kBufferStartOffset, bda::kBufferStart);
  memory.WriteWord(bda::kSegment, bda::kBufferEndOffset, bda::kBufferEnd);
  if (profile.kind == AdapterKind::kEga || profile.kind == AdapterKind::kVga) {
    memory.Write(bda::kSegment, bda::kEgaInfo, 0x60);  // 256 KiB of display memory
    const uint8_t switches = profile.kind == AdapterKind::kEga ? config.ega_switches : 0x09;
    // Only the low four bits carry switches and the high four are always set, so the VGA's 0x09 is
    // stored as F9h.
    memory.Write(bda::kSegment, bda::kEgaSwitches, static_cast<uint8_t>(0xF0 | (switches & 0x0F)));
  }
  memory.Write(bda::kSegment, bda::kKeyboardStatus,
               config.keyboard == KeyboardKind::k101 ? 0x10 : 0x00);
}

}  // namespace quillbex::pc
