#pragma once

// The pass-name file PASS.WRD: the first and the second pass-name as protected lines.

#include <filesystem>
#include <optional>
#include <string>

#include "admin/command_table.h"
#include "admin/io.h"

namespace quillbex::admin {

struct PassNames {
  std::string first;
  std::string second;
};

// Writes the two pass-names. When `given` is empty they are read from `in` as two lines
// (prompted for, without echo, when `in` is a terminal). Refuses (kExitRefused) an empty
// pass-name, one the file cannot carry and one that cannot be typed at the name prompts; warns
// when the first pass-name could also be typed as an ordinary first name. No message ever
// shows a pass-name.
int RunPassNames(const Io& io, const std::filesystem::path& file,
                 const std::optional<PassNames>& given);

// passnames.
void AddPassNamesCommand(CommandTable& table);

}  // namespace quillbex::admin
