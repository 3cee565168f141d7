#include "console/adapter_detection.h"

#include <array>

#include "pc/board/ports.h"

namespace quillbex::console {
namespace {

constexpr int kProbeReads = 32768;

// The display that the EGA's switch settings name, by settings / 2: a colour display (-1), an
// enhanced colour display (1) or a monochrome display (0), for a secondary EGA (0-2) and a
// primary one (3-5); 6 and 7 are not defined by the adapter and count as non-zero.
constexpr std::array<int16_t, 8> kSwitchTable = {-1, 1, 0, -1, 1, 0, 1, 1};

}  // namespace

uint8_t HerculesProbe::Probe(pc::Machine& machine) {
  if (remembered_ != 0) return remembered_;
  const uint8_t kept = machine.In(pc::port::kMonochromeStatus) & 0x80;
  bool changed = false;
  for (int read = 0; read < kProbeReads && !changed; ++read) {
    changed = (machine.In(pc::port::kMonochromeStatus) & 0x80) != kept;
  }
  if (!changed) return 0;
  const uint8_t configuration = machine.In(pc::port::kHerculesConfig);
  machine.Out(pc::port::kHerculesConfig, static_cast<uint8_t>(configuration & 0xFD));
  remembered_ = static_cast<uint8_t>(0x80 | (machine.In(pc::port::kMonochromeStatus) & 0x70));
  return remembered_;
}

EgaAnswer EgaInfo(pc::Machine& machine) {
  const pc::VideoBios::EgaRegisters registers = machine.video().EgaInformation();
  if (registers.bl == 0x10) return {};
  return {kSwitchTable[(registers.cl & 0x0F) / 2], static_cast<int16_t>(64 * (registers.bl + 1))};
}

int16_t DetectAdapter(pc::Machine& machine, HerculesProbe& probe) {
  const uint8_t mode = machine.video().CurrentMode().mode;
  if (mode == 7 || mode == 8) return probe.Probe(machine);
  if (const auto codes = machine.video().DisplayCombination()) {
    return codes->active >= 0x0A ? 2 : 3;
  }
  const EgaAnswer ega = EgaInfo(machine);
  return (ega.memory_kb == 0 || ega.entry == 0) ? kCgaOrMonochromeEga : 1;
}

bool DisplayShowsRows(pc::Machine& machine, int rows) {
  if (rows == 25) return true;
  if (const auto codes = machine.video().DisplayCombination()) {
    return codes->active < 0x0A;  // an MCGA has no 8x8 text font
  }
  if (rows != 43) return false;
  const EgaAnswer ega = EgaInfo(machine);
  // A plain colour display shows 200 lines: 25 rows even with the 8x8 font.
  return ega.memory_kb != 0 && (ega.entry != -1 || machine.video().CurrentMode().mode == 7);
}

}  // namespace quillbex::console
