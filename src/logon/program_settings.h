#pragma once

// The settings kept at fixed byte positions inside the program's own file, QUILLBEX.EXE: the
// longest first and last name, and the earliest date the date confirmation accepts.

#include "logon/program_context.h"

namespace quillbex::logon {

// Finds QUILLBEX.EXE in the current directory, in DataDir, or in a directory the user types,
// and reads MaxFirstLen, MaxLastLen, MinMonth, MinDay and MinYear from it. When the user gives
// up (Enter alone), the name limits are 10 and 10 and the earliest date stays unset.
void ReadProgramSettings(ProgramContext& context);

}  // namespace quillbex::logon
