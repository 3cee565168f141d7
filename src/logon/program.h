#pragma once

// The logon recorder's entry: start-up, the logon sequence and the end, on an emulated PC.

#include "pc/machine.h"

namespace quillbex::logon {

// Runs the program once from top to bottom. Returns the exit status: 0 after the normal end,
// 1 after the fatal error report. The lock-out never returns; on a scripted terminal it ends
// with pc::ScriptExhausted, on a real one with pc::HostSignal, both of which propagate (as
// they do from any wait), as does any std::exception that is not one of the program's own
// errors.
int RunProgram(pc::Machine& machine);

// The same, reporting each recorded logon, lock-out and pass-name entry to `system_log`.
int RunProgram(pc::Machine& machine, pc::SystemLog& system_log);

}  // namespace quillbex::logon
