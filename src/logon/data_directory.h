#pragma once

// Where the data files live. DataDir is decided once, at start-up, from the environment
// variable LOGDIR, the first line of \LOGDIR.DAT, the user's answer, or the default directory
// \LOGDATA (made when missing). Every data file is DataDir followed by its name.

#include "logon/program_context.h"

namespace quillbex::logon {

// Sets DataDir: empty (the current directory) or ending in a backslash. Leaves NoticeColours
// as the console colour.
void ResolveDataDir(ProgramContext& context);

// The column at which a notice of `length` characters starts, centred on the 80 columns; a
// notice too long to be centred starts at column 1.
int NoticeColumn(int length);

}  // namespace quillbex::logon
