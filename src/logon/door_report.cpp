#include "logon/door_report.h"

#include <string>

#include "protect/printable_bytes.h"

namespace quillbex::logon {
namespace {

using Severity = pc::SystemLog::Severity;

// The text as printable ASCII: other bytes (code page 437) as \xHH, so that nothing a person
// typed can forge a line or a control sequence in the log.
std::string Printable(const Text& text) { return protect::EscapedAscii(text.View(), '\\'); }

std::string Trimmed(std::string text) {
  text.erase(0, text.find_first_not_of(' '));
  return text;
}

}  // namespace

void ReportLogonRecorded(ProgramContext& context, const Text& name_line, const Text& date_text,
                         const Text& twelve_hour_time) {
  context.system_log.Report(Severity::kInfo, "logon recorded: " + Printable(name_line) + " on " +
                                                 Printable(date_text) + " at " +
                                                 Trimmed(Printable(twelve_hour_time)));
}

void ReportLockOut(ProgramContext& context, const Text& first_name, const Text& last_name) {
  context.system_log.Report(
      Severity::kWarning,
      "lock-out: " + Printable(first_name + " " + last_name) + " is not in the access list");
}

void ReportPassNamesEntered(ProgramContext& context) {
  context.system_log.Report(Severity::kNotice, "pass-names entered: logon not recorded");
}

}  // namespace quillbex::logon
