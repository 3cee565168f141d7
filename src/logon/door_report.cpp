#include "logon/door_report.h"

#include <string>

#include "protect/printable_bytes.h"

namespace quillbex::logon {
namespace {

using Severity = pc::SystemLog::Severity;

// The text as printable ASCII: other bytes (code page 437) as \xHH, so that nothing a person
// typed can forge a line or a control sequence in the log.
std::string Printable(const Text& text) {
  std::string shown;
  for (const char c : text.View()) {
    if (protect::IsPrintableAscii(c) && c != '\\') {
      shown += c;
    } else {
      protect::AppendHexEscape(shown, c);
    }
  }
  return shown;
}

// " for account alice on pts/3" after the name, or nothing.
std::string Origin(const ProgramContext& context) {
  const std::string& origin = context.system_log.origin();
  return origin.empty() ? origin : " " + origin;
}

std::string Trimmed(std::string text) {
  text.erase(0, text.find_first_not_of(' '));
  return text;
}

}  // namespace

void ReportLogonRecorded(ProgramContext& context, const Text& name_line, const Text& date_text,
                         const Text& twelve_hour_time) {
  context.system_log.Report(Severity::kInfo, "logon recorded: " + Printable(name_line) +
                                                 Origin(context) + " on " + Printable(date_text) +
                                                 " at " + Trimmed(Printable(twelve_hour_time)));
}

void ReportLockOut(ProgramContext& context, const Text& first_name, const Text& last_name) {
  context.system_log.Report(
      Severity::kWarning, "lock-out: " + Printable(first_name + " " + last_name) + Origin(context) +
                              " is not in the access list");
}

void ReportPassNamesEntered(ProgramContext& context) {
  context.system_log.Report(Severity::kNotice,
                            "pass-names entered: logon not recorded" + Origin(context));
}

}  // namespace quillbex::logon
