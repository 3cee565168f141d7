#pragma once

// The access check: when the data directory holds an access list, ACC.ESS, only the names in
// it may use the machine; any other name locks it for good.

#include <cstdint>

#include "logon/door_report.h"
#include "logon/program_context.h"

namespace quillbex::logon {

// Holds the keyboard off, then returns when there is no access list or a line of it restores
// to first name, one blank, last name (byte for byte). Otherwise locks the machine and never
// returns. ACC.ESS ends with the attributes 7 on every path.
// The pass-names only keep a near-miss of them out of the lock-out's report.
void CheckAccess(ProgramContext& context, const Text& first_name, const Text& last_name,
                 const PassNames& pass_names = {});

// Looks for DataDir + ACC.ESS: 0 when it is there (it is then open for input as file number 1,
// with the attributes 0), 2 (file not found) when the data directory holds no entry of that
// name (nothing is opened). Anything else under the name, or a failed lookup, ends the program
// with the fatal error report: no one passes on a list that cannot be read.
int16_t OpenAccessList(ProgramContext& context);

// The lock-out: two messages, then the machine idles for ever, noticing only trapped keys.
[[noreturn]] void LockOut(ProgramContext& context);

}  // namespace quillbex::logon
