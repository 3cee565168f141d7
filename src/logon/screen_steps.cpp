/*
 * Passes the three screen steps on to the console library with values from the shared state, each
 * inside its own program unit.
 */
#include "logon/screen_steps.h"

#include "console/adapter_detection.h"
#include "console/title_screen.h"
#include "logon/code_locations.h"

namespace quillbex::logon {

int16_t DetectAdapter(ProgramContext& context) {
  console::ProgramUnit unit(at::kAdapter);
  return console::DetectAdapter(context.machine, context.console.hercules_probe());
}

void SaveRestoreScreen(ProgramContext& context, int16_t mode) {
  console::ProgramUnit unit(at::kScreenSave);
  // The save and the restore both pass ScreenRows and FastScreenCopy, so start-up must have set
  // them before the first call.
  context.console.saved_screen().SaveRestoreScreen(context.console, mode, context.state.ScreenRows,
                                                   context.state.FastScreenCopy);
}

void ShowTitleWindow(ProgramContext& context) {
  console::ProgramUnit unit(at::kTitleWindow);
  const SharedState& state = context.state;
  // Of the notice pair only the foreground is passed; the normal and window pairs go whole.
  console::ShowTitleWindow(context.console,
                           {state.NormalColours.foreground, state.NormalColours.background,
                            state.WindowColours.foreground, state.WindowColours.background,
                            state.NoticeColours.foreground});
}

}  // namespace quillbex::logon
