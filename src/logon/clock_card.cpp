#include "logon/clock_card.h"

#include <string>

#include "dos/system_values.h"
#include "logon/code_locations.h"
#include "logon/data_file_names.h"
#include "protect/printable_bytes.h"

namespace quillbex::logon {
namespace {

// The first line of CLOCKCAL.CRD in the data directory, or "SC" when there is none to read.
Text SettingOfDataDir(ProgramContext& context) {
  // A directory typed at the data-directory prompt is the typist's choice, made before anyone
  // was checked: a CLOCKCAL.CRD there could name any program to run with the break keys free.
  if (context.state.DataDirFromPrompt.IsSet()) return kSelfSettingCard;
  const Text file = context.state.DataDir + data_file::kClockCard;
  if (!context.FileExists(file)) return kSelfSettingCard;
  context.files.OpenFile(file, kCardFile, dos::FileMode::kInput);
  const Text setting = context.files.ReadFileLine(kCardFile);
  context.files.CloseAllFiles();
  return setting;
}

}  // namespace

void SetUpClockCard(ProgramContext& context) {
  console::ProgramUnit unit(at::kClockCard);
  Text& setting = context.state.CardSetting;
  setting = dos::EnvValue(context.machine, "LOGCARD");
  if (setting.Empty()) setting = SettingOfDataDir(context);
  if (setting == kSelfSettingCard || setting == kNoClockCard) return;

  // The whole setting is the program's file name: one with arguments after it names no file.
  if (context.FileExists(setting)) {
    dos::RunCommand(context.console, setting);
    context.files.CloseAllFiles();
    return;
  }
  context.console.PrintText(setting, false);
  context.console.PrintText(" does not exist.", true);
  context.console.PrintText("Assuming a self-setting card.", true);
  // The name step clears the screen at once: the lines go out now, and whoever runs the
  // recorder is told again once the terminal is theirs.
  context.machine.Present();
  context.machine.kernel().AddWarning("the card program \"" +
                                      protect::EscapedAscii(setting.View(), '"') +
                                      "\" does not exist; a self-setting card was assumed");
  setting = kSelfSettingCard;
}

}  // namespace quillbex::logon
