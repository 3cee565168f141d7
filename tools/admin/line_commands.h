#pragma once

// Commands that turn lines into protected lines and back.

#include "admin/command_table.h"
#include "admin/io.h"

namespace quillbex::admin {

// Lines of text on `in` (ending at LF, a CR before it dropped) become protected lines, each
// followed by CR LF, on `out`. A line that would not come back as it went in is refused with
// its number, and then nothing is written (kExitRefused).
int RunProtect(const Io& io);

// A protected file on `in` (split only at CR LF) becomes its restored lines, each followed by
// LF; the first corrupt line stops it with its number (kExitRefused).
int RunRestore(const Io& io);

// protect and restore.
void AddLineCommands(CommandTable& table);

}  // namespace quillbex::admin
