#include "logon/names.h"

#include <array>
#include <optional>

#include "console/keyboard_control.h"
#include "logon/access_list.h"
#include "logon/code_locations.h"
#include "logon/data_file.h"
#include "logon/data_file_names.h"
#include "logon/door_report.h"
#include "logon/protected_text.h"

namespace quillbex::logon {
namespace {

void LockKeysOff(ProgramContext& context) {
  console::SetCapsLock(context.machine, context.state.OffArgument);
  console::SetNumLock(context.machine, context.state.OffArgument);
}

// "First Name (", the limit in the number form with its trailing blank, " char. max.) ", and
// the typed answer.
Text AskName(ProgramContext& context, const Text& label, int16_t limit) {
  LockKeysOff(context);
  context.console.PrintText(label + " (", false);
  context.console.PrintNumber(limit, false);
  context.console.PrintText(" char. max.) ", false);
  return context.console.ReadLine("");
}

// Whether an ordinary name passes its tests; prints why when it does not.
bool AcceptableName(ProgramContext& context, const Text& name, int16_t limit) {
  if (name.Length() > limit) {
    context.console.PrintText("Too many characters", true);
    return false;
  }
  if (CheckLetters(name) == kNotAllLetters) {
    context.console.PrintText("Invalid character(s) entered", true);
    return false;
  }
  return true;
}

}  // namespace

int16_t CheckLetters(const Text& text) {
  const Text upper = text.Upper();
  for (const char c : upper.View()) {
    if (c < 'A' || c > 'Z') return kNotAllLetters;
  }
  return kAllLetters;
}

void ReadPassNames(ProgramContext& context, Text& first_pass_name, Text& second_pass_name) {
  console::ProgramUnit unit(at::kPassNames);
  const Text path = context.state.DataDir + data_file::kPassNames;
  dos::FileServices& services = context.file_services;
  if (!FindDataFile(context, path)) return;  // no pass-name file: no pass-names
  services.SetAttributes(dos::PathArgument(path), kNormalAttributes);

  // Both pass-names or none: a file that cannot give two good lines gives no pass-names, so
  // the bypass cannot happen. The file is kept as it is for the administrator to mend.
  dos::Files& files = context.files;
  std::array<std::optional<Text>, 2> names;
  try {
    files.OpenFile(path, kReadFile, dos::FileMode::kProtectedInput);
    for (std::optional<Text>& name : names) {
      if (dos::IsYes(files.AtFileEnd(kReadFile))) break;
      name = RestoreText(files.ReadProtectedLine(kReadFile));
      if (!name) break;
    }
    files.CloseAllFiles();
  } catch (...) {
    // A read that failed leaves the file as it found it: hidden.
    SetDataFileAttributes(context, path, kProtectedAttributes);
    throw;
  }
  HideDataFile(context, path);
  if (!names[0] || !names[1]) {
    context.console.PrintText("Password file is corrupted!!", true);
    return;
  }
  first_pass_name = *names[0];
  second_pass_name = *names[1];
}

void AskNames(ProgramContext& context, Text& first_name, Text& last_name) {
  console::ProgramUnit unit(at::kNames);
  SharedState& state = context.state;
  Text first_pass_name;
  Text second_pass_name;
  ReadPassNames(context, first_pass_name, second_pass_name);
  context.UseColours(state.NormalColours);
  context.console.ClearScreen();

  for (;;) {
    // The first pass-name is taken as it is, without the tests of an ordinary name.
    do {
      first_name = AskName(context, "First Name", state.MaxFirstLen);
    } while (first_name.Empty() || (first_name != first_pass_name &&
                                    !AcceptableName(context, first_name, state.MaxFirstLen)));
    const bool first_pass_name_typed = first_name == first_pass_name;

    for (;;) {
      last_name = AskName(context, "Last Name", state.MaxLastLen);
      if (last_name.Empty()) continue;
      if (first_pass_name_typed) break;
      if (AcceptableName(context, last_name, state.MaxLastLen)) {
        CheckAccess(context, first_name, last_name, {first_pass_name, second_pass_name});
        return;
      }
    }

    if (last_name == second_pass_name) {
      ReportPassNamesEntered(context);
      context.console.PrintText("Passwords entered. Logon not recorded.", true);
      context.console.Pause(2);
      state.BypassFlag = kPassNamesEntered;
      return;
    }
    // A pass-name never goes on to the access check or into the log: name entry starts
    // again at the first name, without saying why.
  }
}

}  // namespace quillbex::logon
