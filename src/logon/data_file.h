#pragma once

// Looking for a protected data file (ACC.ESS, PASS.WRD) of the data directory. Only a directory
// that holds no entry of the name has no such file: whatever stands under the name but cannot
// be read as the file ends the run, so that it can never open the door.

#include "logon/program_context.h"

namespace quillbex::logon {

// true when `path` is there as a file (hidden and system files included: FindFirst with mask
// 6); false only when its directory holds no entry of that name at all. Anything else (a link
// out of the drive or to nothing, a directory of that name, a directory that cannot be read, a
// path that does not resolve) ends the program with the fatal error report for that failure.
bool FindDataFile(ProgramContext& context, const Text& path);

}  // namespace quillbex::logon
