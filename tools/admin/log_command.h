#pragma once

// The commands that show the logons of the logs: log (each logon, newest first) and lastlog
// (each listed name's latest logon).

#include "admin/command_table.h"

namespace quillbex::admin {

void AddLogCommands(CommandTable& table);

// The arguments as the log command takes them: "-N" for "-n N", as `last` takes it, and a
// value of --since or --until that begins with "-" ("-7d") kept with its option (also for
// report).
std::vector<std::string> PrepareLogArguments(std::vector<std::string> args);

}  // namespace quillbex::admin
