#pragma once

// What the system log hears of the door: each recorded logon, each lock-out and each entry of
// the pass-names, in the words of the host's own logon messages. The pass-names never appear.

#include "logon/program_context.h"

namespace quillbex::logon {

// "logon recorded: JOHN SMITH on Tue, Dec 22, 2026 at 9:05 AM", the name line and the date
// and time as the record holds them. Each message names the session's origin where the log
// has one: "logon recorded: JOHN SMITH for account alice on pts/3 on Tue, ...".
void ReportLogonRecorded(ProgramContext& context, const Text& name_line, const Text& date_text,
                         const Text& twelve_hour_time);

// The two pass-names, which a lock-out's report must not come near; empty when there are none.
struct PassNames {
  Text first;
  Text second;
};

// Whether a typed name comes near the pass-names: one of its words (blanks part them) is a
// pass-name, or a word of one, whatever the case of its letters.
bool NearPassNames(const Text& first_name, const Text& last_name, const PassNames& pass_names);

// "lock-out: John Smith is not in the access list", the name as typed (the origin after it);
// "lock-out: a name not in the access list" (the origin at the end) for a name near the
// pass-names, as the log is forwarded off the machine.
void ReportLockOut(ProgramContext& context, const Text& first_name, const Text& last_name,
                   const PassNames& pass_names);

// "pass-names entered: logon not recorded" (the origin at the end).
void ReportPassNamesEntered(ProgramContext& context);

}  // namespace quillbex::logon
