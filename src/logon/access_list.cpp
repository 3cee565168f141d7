#include "logon/access_list.h"

#include <optional>
#include <string_view>

#include "console/keyboard_control.h"
#include "logon/code_locations.h"
#include "logon/data_file.h"
#include "logon/data_file_names.h"
#include "logon/door_report.h"
#include "protect/restored_text_matcher.h"

namespace quillbex::logon {
namespace {

Text AccessListPath(const ProgramContext& context) {
  return context.state.DataDir + data_file::kAccessList;
}

// Judges the open access list's lines in order until one admits the person. A corrupt line is
// reported and passed over: it can admit no one, and the file stays for the administrator to
// mend.
bool ScanAccessList(ProgramContext& context, protect::RestoredTextMatcher& name_key) {
  using Verdict = protect::RestoredTextMatcher::Verdict;
  const auto admits = [&](Verdict verdict) {
    if (verdict == Verdict::kCorrupt) context.console.PrintText("Access file is corrupted!!", true);
    return verdict == Verdict::kMatch;
  };
  // Whole lines come in blocks as read, each block judged in one pass; then the last line, if
  // no CR LF ends it.
  dos::Files& files = context.files;
  for (std::string_view lines; !(lines = files.TakeWholeProtectedLines(kReadFile)).empty();) {
    while (!lines.empty()) {
      const auto [verdict, end] = name_key.FindInLines(lines);
      if (admits(verdict)) return true;
      lines.remove_prefix(end);
    }
  }
  const std::optional<std::string_view> last = files.NextProtectedLine(kReadFile);
  return last && admits(name_key.Check(*last));
}

}  // namespace

int16_t OpenAccessList(ProgramContext& context) {
  if (!FindDataFile(context, AccessListPath(context))) {
    return static_cast<int16_t>(pc::DosError::kFileNotFound);
  }
  context.file_services.SetAttributes(dos::PathArgument(AccessListPath(context)),
                                      kNormalAttributes);
  try {
    context.files.OpenFile(AccessListPath(context), kReadFile, dos::FileMode::kProtectedInput);
  } catch (...) {
    SetDataFileAttributes(context, AccessListPath(context), kProtectedAttributes);
    throw;
  }
  return 0;
}

void CheckAccess(ProgramContext& context, const Text& first_name, const Text& last_name,
                 const PassNames& pass_names) {
  console::ProgramUnit unit(at::kAccessList);
  console::SetKeyboardEnable(context.machine, context.state.OffArgument);
  if (OpenAccessList(context) != 0) return;  // no access list: every name passes

  // Each line judged at once as its restored text would be; a list without lines admits no one.
  protect::RestoredTextMatcher name_key((first_name + " " + last_name).View());
  bool admitted = false;
  try {
    admitted = ScanAccessList(context, name_key);
    context.files.CloseAllFiles();
  } catch (...) {
    // A list that could not be read is hidden again, as it was found.
    SetDataFileAttributes(context, AccessListPath(context), kProtectedAttributes);
    throw;
  }
  HideDataFile(context, AccessListPath(context));
  if (!admitted) {
    ReportLockOut(context, first_name, last_name, pass_names);
    LockOut(context);
  }
}

void LockOut(ProgramContext& context) {
  context.console.PrintText("Name not found in access file!!!", true);
  context.console.PrintText("Too bad........", true);
  for (;;) {
    context.console.ServePending();
    context.machine.Halt(pc::WaitKind::kIdle, pc::Machine::kUntilKey);
  }
}

}  // namespace quillbex::logon
