#pragma once

// Commands that turn lines into protected lines and back.

#include <filesystem>

#include "admin/io.h"

namespace quillbex::admin {

// Lines of text on `in` (ending at LF, a CR before it dropped) become protected lines, each
// followed by CR LF, on `out`. A line that would not come back as it went in is refused with
// its number, and then nothing is written (kExitRefused).
int RunProtect(const Io& io);

// A protected file on `in` (split only at CR LF) becomes its restored lines, each followed by
// LF; the first corrupt line stops it with its number (kExitRefused).
int RunRestore(const Io& io);

// Every line of a hidden log, restored, one a line (the name line and the accessed line of
// each record); the first corrupt line stops it with its number (kExitRefused).
int RunLog(const Io& io, const std::filesystem::path& log_file);

}  // namespace quillbex::admin
