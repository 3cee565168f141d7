#include "logon/access_list.h"

#include <optional>
#include <string_view>

#include "console/keyboard_control.h"
#include "logon/code_locations.h"
#include "logon/data_file.h"
#include "protect/restored_text_matcher.h"

namespace quillbex::logon {
namespace {

constexpr int16_t kNormalAttributes = 0;
constexpr int16_t kProtectedAttributes = 7;

Text AccessListPath(const ProgramContext& context) { return context.state.DataDir + "ACC.ESS"; }

}  // namespace

int16_t OpenAccessList(ProgramContext& context) {
  if (!FindDataFile(context, AccessListPath(context))) {
    return static_cast<int16_t>(pc::DosError::kFileNotFound);
  }
  context.file_services.SetAttributes(dos::PathArgument(AccessListPath(context)),
                                      kNormalAttributes);
  context.files.OpenFile(AccessListPath(context), 1, dos::FileMode::kProtectedInput);
  return 0;
}

void CheckAccess(ProgramContext& context, const Text& first_name, const Text& last_name) {
  console::ProgramUnit unit(at::kAccessList);
  console::SetKeyboardEnable(context.machine, context.state.OffArgument);
  if (OpenAccessList(context) != 0) return;  // no access list: every name passes

  // Read line by line, each judged at once as its restored text would be; a list without lines
  // admits no one. A corrupt line is reported and passed over: it can admit no one, and the file
  // stays for the administrator to mend.
  protect::RestoredTextMatcher name_key((first_name + " " + last_name).View());
  dos::Files& files = context.files;
  bool admitted = false;
  while (!admitted) {
    const std::optional<std::string_view> line = files.NextProtectedLine(1);
    if (!line) break;
    switch (name_key.Check(*line)) {
      case protect::RestoredTextMatcher::Verdict::kMatch:
        admitted = true;
        break;
      case protect::RestoredTextMatcher::Verdict::kCorrupt:
        context.console.PrintText("Access file is corrupted!!", true);
        break;
      case protect::RestoredTextMatcher::Verdict::kOther:
        break;
    }
  }
  files.CloseAllFiles();
  context.file_services.SetAttributes(dos::PathArgument(AccessListPath(context)),
                                      kProtectedAttributes);
  if (!admitted) LockOut(context);
}

void LockOut(ProgramContext& context) {
  context.console.PrintText("Name not found in access file!!!", true);
  context.console.PrintText("Too bad........", true);
  for (;;) {
    context.console.ServePending();
    context.machine.Halt(pc::WaitKind::kIdle);
  }
}

}  // namespace quillbex::logon
