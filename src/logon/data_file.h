#pragma once

// Looking for a data file that decides who passes (ACC.ESS, PASS.WRD, and \LOGDIR.DAT, which
// names their directory). Only a directory that holds no entry of the name has no such file:
// whatever stands under the name but cannot be read as the file ends the run, so that it can
// never open the door.

#include <cstdint>

#include "logon/program_context.h"
#include "pc/kernel/dos_kernel.h"

namespace quillbex::logon {

// The DOS attributes of the data files: the protected ones (ACC.ESS, PASS.WRD, LOG.ON) carry
// read-only, hidden and system between runs and none while a step has them open; the plain
// log carries none. Searches for the protected files ask for hidden and system entries.
inline constexpr int16_t kNormalAttributes = 0;
inline constexpr int16_t kProtectedAttributes =
    pc::attr::kReadOnly | pc::attr::kHidden | pc::attr::kSystem;
inline constexpr int16_t kFindHiddenAndSystem = pc::attr::kHidden | pc::attr::kSystem;

// true when `path` is there as a file (hidden and system files included: FindFirst with mask
// 6); false only when its directory holds no entry of that name at all. Anything else (a link
// out of the drive or to nothing, a directory of that name, a directory that cannot be read, a
// path that does not resolve) ends the program with the fatal error report for that failure.
bool FindDataFile(ProgramContext& context, const Text& path);

// Gives a data file its attributes (SetAttributes); a call that fails is made once more, so
// that one failing host call cannot leave a protected file visible. The last status.
int16_t SetDataFileAttributes(ProgramContext& context, const Text& path, int16_t attributes);

// Gives a protected data file its attributes back; one that cannot be hidden ends the program
// with the fatal error report for that failure.
void HideDataFile(ProgramContext& context, const Text& path);

}  // namespace quillbex::logon
