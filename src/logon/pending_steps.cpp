/*
 * Gives the three screen steps bodies that only enter their program unit; the adapter step also
 * answers a fixed 3.
 */
#include "logon/pending_steps.h"

#include "logon/code_locations.h"

namespace quillbex::logon {

void ShowTitleWindow(ProgramContext&) { console::ProgramUnit unit(at::kTitleWindow); }

int16_t DetectAdapter(ProgramContext&) {
  console::ProgramUnit unit(at::kAdapter);
  return 3;
}

void SaveRestoreScreen(ProgramContext&, int16_t) { console::ProgramUnit unit(at::kScreenSave); }

}  // namespace quillbex::logon
