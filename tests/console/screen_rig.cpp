/*
 * Builds a machine whose drive C: is a temporary directory, and reads characters and attributes
 * back from its screen by row and column.
 */
#include "screen_rig.h"

namespace quillbex::console::testing {

ScreenRig::ScreenRig(pc::MachineConfig config) {
  pc::DosConfig dos;
  dos.drives['C'] = drive_.path();
  machine_ = std::make_unique<pc::Machine>(config, terminal_, clock_, store_, std::move(dos));
}

pc::Cell ScreenRig::At(int row, int column) const {
  // Frame::At counts from 0, so row 1, column 1 becomes cell (0, 0).
  return machine_->Snapshot().At(row - 1, column - 1);
}

std::string ScreenRig::Characters(int row, int column, int count) const {
  return FrameCharacters(machine_->Snapshot(), row, column, count);
}

std::string FrameCharacters(const pc::Frame& frame, int row, int column, int count) {
  std::string out;
  for (int i = 0; i < count; ++i) {
    out += static_cast<char>(frame.At(row - 1, column - 1 + i).character);
  }
  return out;
}

}  // namespace quillbex::console::testing
