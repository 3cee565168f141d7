#pragma once

// What a run is set up from: the options turned into the DOS configuration (drives, current
// directory, environment, command tail, start time) and the checks that need the machine.

#include <string>
#include <vector>

#include "host/colours.h"
#include "host/options.h"
#include "pc/kernel/dos_kernel.h"
#include "pc/machine.h"

namespace quillbex::host {

// The DOS configuration of a run. Drive C: is the default drive (laid out on first use) unless
// --drive names it; the current drive must be mapped. The command tail and the environment
// (`environment`: "NAME=value" strings of the host, UTF-8) are turned into code page 437; a
// tail of characters the code page lacks, or longer than DOS takes (126 bytes), is a
// UsageError; in the environment such characters become '?'.
pc::DosConfig MakeDosConfig(const Options& options, const std::vector<std::string>& environment);

// The process environment as "NAME=value" strings.
std::vector<std::string> ProcessEnvironment();

// Throws UsageError unless the current directory of `dos` is an existing directory of its drive.
void CheckCurrentDirectory(pc::Machine& machine, const pc::DosConfig& dos);

// Monochrome for the adapters that drive a monochrome display.
DisplayKind DisplayFor(pc::AdapterKind adapter);

// Whether the program will leave the user's screen alone (switch N, or an adapter that reports
// fewer than 25 rows): the real terminal then draws on its normal screen.
bool KeepsNoUserScreen(pc::Machine& machine, const std::string& command_tail);

}  // namespace quillbex::host
