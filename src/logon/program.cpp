/*
 * Runs the logon from start-up to end on one emulated machine, passing each step the same context
 * of references to objects that live in RunProgram. Start-up fixes the colours, switches, screen
 * height and data directory; the logon sequence then reads the settings, asks for the names and
 * records the logon; the end puts the text mode back and closes the files. The order matters
 * because later steps read shared state that earlier ones stored. A RuntimeError becomes the error
 * report, while other exceptions propagate after the console hooks are given back.
 */
#include "logon/program.h"

#include <optional>

#include "console/adapter_detection.h"
#include "console/console.h"
#include "console/keyboard_control.h"
#include "dos/file_services.h"
#include "dos/files.h"
#include "logon/clock_card.h"
#include "logon/code_locations.h"
#include "logon/data_directory.h"
#include "logon/date_time_confirmation.h"
#include "logon/logon_record.h"
#include "logon/names.h"
#include "logon/program_context.h"
#include "logon/program_settings.h"
#include "logon/screen_height.h"
#include "logon/screen_steps.h"
#include "logon/switches.h"

namespace quillbex::logon {
namespace {

// The console's hooks for the length of the run. Whatever ends the run other than its normal
// end or the error report (a host signal, a used-up key script) still gives them back, so the
// host finds its machine as it was.
class InstalledConsole {
 public:
  explicit InstalledConsole(console::Console& console) : console_(console) { console_.Install(); }
  ~InstalledConsole() {
    // The flag is already false after Uninstall or LeaveToErrorReport, so the hooks are not given
    // back a second time here.
    if (installed_) console_.Uninstall();
  }
  InstalledConsole(const InstalledConsole&) = delete;
  InstalledConsole& operator=(const InstalledConsole&) = delete;

  void Uninstall() {
    // Cleared before the call, so that if giving the hooks back throws, the destructor does not
    // try it again.
    installed_ = false;
    console_.Uninstall();
  }
  // The error report gives the hooks back itself.
  void LeaveToErrorReport() { installed_ = false; }

 private:
  console::Console& console_;
  bool installed_ = true;
};

// Every trapped break key runs this: it does nothing, so the key press is simply swallowed.
void TrappedKeyHandler() {}

void RunLogonSequence(ProgramContext& context) {
  console::ProgramUnit unit(at::kLogonSequence);
  // Must come before AskNames, which tests the typed names against MaxFirstLen and MaxLastLen;
  // until they are read both are 0 and any letter would be too many.
  ReadProgramSettings(context);
  context.console.ServePending();
  SetUpClockCard(context);
  context.console.ServePending();
  Text first_name;
  Text last_name;
  AskNames(context, first_name, last_name);
  context.console.ServePending();
  // With BypassFlag at 20 the sequence ends here: neither the date confirmation nor the log record
  // runs.
  if (context.state.BypassFlag != kPassNamesEntered) {
    ConfirmDateTime(context);
    context.console.ServePending();
    RecordLogon(context, first_name, last_name);
  }
}

void StartUp(ProgramContext& context) {
  console::ProgramUnit unit(at::kStartUp);
  console::Console& console = context.console;
  SharedState& state = context.state;

  console.HideKeyLine();
  state.NormalColours = colours::kCyanOnBrown;
  state.WindowColours = colours::kCyanOnBrown;
  state.NoticeColours = colours::kRedOnBlack;
  state.FastScreenCopy = 1;
  state.AdapterClass = DetectAdapter(context);
  // Set before the switches are parsed, so that the adapter or a switch can each lead to the grey
  // colours below; a Flag cannot be cleared again.
  if (state.AdapterClass == console::kPlainMonochromeAdapter) state.MonoSwitch.Set();
  if (state.AdapterClass == console::kCgaOrMonochromeEga) state.FastScreenCopy = 0;
  console.ServePending();
  {
    console::ProgramUnit switches(at::kSwitches);
    ParseSwitches(context.machine, state.MonoSwitch, state.QuietSwitch, state.NoSaveSwitch);
  }
  if (state.MonoSwitch.IsSet()) {
    state.NormalColours = colours::kGreyOnBlack;
    state.WindowColours = colours::kGreyOnBlack;
    state.NoticeColours = colours::kBlackOnGrey;
  }
  state.OffArgument = kOffArgument;
  console::TrapBreakKeys(console, TrappedKeyHandler);
  console.ServePending();
  // Comes before the save, which needs ScreenRows and is skipped when fewer than 25 rows were
  // reported, since that sets NoSaveSwitch.
  DecideScreenRows(context);
  if (!state.NoSaveSwitch.IsSet()) SaveRestoreScreen(context, console::kSaveScreen);
  console.ServePending();
  {
    console::ProgramUnit text_mode(at::kTextMode);
    console.SetTextMode(80, 25);
  }
  if (!state.QuietSwitch.IsSet()) ShowTitleWindow(context);
  console.ServePending();
  ResolveDataDir(context);
  console.ServePending();
  context.UseColours(state.NormalColours);
}

void End(ProgramContext& context) {
  console::ProgramUnit unit(at::kEnd);
  console::Console& console = context.console;
  SharedState& state = context.state;
  ShowTitleWindow(context);
  console::SetKeyboardEnable(context.machine, kOnArgument);
  // The user's height returns before the screen does: a 43-row screen was cut to 25 rows at
  // start-up and needs all 43 again.
  console.SetTextMode(80, state.ScreenRows);
  if (!state.NoSaveSwitch.IsSet()) SaveRestoreScreen(context, console::kRestoreScreen);
  context.files.CloseAllFiles();
  context.UseColours(colours::kGreyOnBlack);
}

}  // namespace

int RunProgram(pc::Machine& machine) {
  pc::NoSystemLog no_system_log;
  return RunProgram(machine, no_system_log);
}

int RunProgram(pc::Machine& machine, pc::SystemLog& system_log) {
  console::Console console(machine);
  dos::Files files(machine);
  dos::FileServices file_services(machine);
  SharedState state;
  ProgramContext context{machine, console, files, file_services, state, system_log};

  // Declared after the console, so it is destroyed first, and outside the try, so the handler can
  // reach it. It stays empty when Install throws.
  std::optional<InstalledConsole> hooks;
  try {
    hooks.emplace(console);
    StartUp(context);
    RunLogonSequence(context);
    console.ServePending();
    End(context);
    hooks->Uninstall();
    return 0;
  } catch (const console::RuntimeError& error) {
    if (hooks) hooks->LeaveToErrorReport();
    return console.FatalErrorReport(error, [&files] { files.CloseAllFiles(); });
  }
}

}  // namespace quillbex::logon
