/*
 * Writes the logon's outcomes to the system log, one line for each report: a recorded logon, a
 * lock-out, or the entry of the pass-names. Typed text is escaped before it joins a line, and the
 * log's origin, when there is one, is added. A lock-out first compares the typed name with the
 * pass-names and leaves the name out when a word agrees. CheckAccess must report before it calls
 * LockOut, which never returns.
 */
#include "logon/door_report.h"

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "protect/ascii_case.h"
#include "protect/printable_bytes.h"

namespace quillbex::logon {
namespace {

using Severity = pc::SystemLog::Severity;

// The text as printable ASCII: other bytes (code page 437) as \xHH, so that nothing a person
// typed can forge a line or a control sequence in the log.
std::string Printable(const Text& text) { return protect::EscapedAscii(text.View(), '\\'); }

// " for account alice on pts/3" after the name, or nothing.
std::string Origin(const ProgramContext& context) {
  const std::string& origin = context.system_log.origin();
  return origin.empty() ? origin : " " + origin;
}

std::string Trimmed(std::string text) {
  // Text of blanks only becomes empty, since npos as the count erases everything; NearPassNames
  // relies on this to skip a blank pass-name.
  text.erase(0, text.find_first_not_of(' '));
  return text;
}

// The blank-parted words of `text`.
std::vector<std::string> Words(std::string_view text) {
  std::vector<std::string> words;
  size_t start = text.find_first_not_of(' ');
  while (start != text.npos) {
    const size_t end = text.find(' ', start);
    words.emplace_back(text.substr(start, end == text.npos ? text.npos : end - start));
    // Skipping the whole run of blanks keeps empty words out: "A  B" gives "A" and "B".
    start = end == text.npos ? end : text.find_first_not_of(' ', end);
  }
  return words;
}

}  // namespace

void ReportLogonRecorded(ProgramContext& context, const Text& name_line, const Text& date_text,
                         const Text& twelve_hour_time) {
  context.system_log.Report(Severity::kInfo, "logon recorded: " + Printable(name_line) +
                                                 Origin(context) + " on " + Printable(date_text) +
                                                 " at " + Trimmed(Printable(twelve_hour_time)));
}

// Compares whole words, ignoring ASCII case: with the pass-name "OPEN DOOR", the typed name "door
// Smith" is near through DOOR, while "doors Smith" is not.
bool NearPassNames(const Text& first_name, const Text& last_name, const PassNames& pass_names) {
  std::vector<std::string> secret_words;
  for (const Text* pass_name : {&pass_names.first, &pass_names.second}) {
    const std::string whole = Trimmed(protect::AsciiUpper(pass_name->View()));
    // An unset pass-name adds no words, so with the default PassNames no name counts as near.
    if (whole.empty()) continue;
    secret_words.push_back(whole);
    for (std::string& word : Words(whole)) secret_words.push_back(std::move(word));
  }
  const std::string typed = protect::AsciiUpper((first_name + " " + last_name).View());
  for (const std::string& word : Words(typed)) {
    if (std::find(secret_words.begin(), secret_words.end(), word) != secret_words.end()) {
      return true;
    }
  }
  return false;
}

void ReportLockOut(ProgramContext& context, const Text& first_name, const Text& last_name,
                   const PassNames& pass_names) {
  if (NearPassNames(first_name, last_name, pass_names)) {
    context.system_log.Report(Severity::kWarning,
                              "lock-out: a name not in the access list" + Origin(context));
    return;
  }
  context.system_log.Report(
      Severity::kWarning, "lock-out: " + Printable(first_name + " " + last_name) + Origin(context) +
                              " is not in the access list");
}

// Takes no names, so the line cannot disclose what was typed.
void ReportPassNamesEntered(ProgramContext& context) {
  context.system_log.Report(Severity::kNotice,
                            "pass-names entered: logon not recorded" + Origin(context));
}

}  // namespace quillbex::logon
