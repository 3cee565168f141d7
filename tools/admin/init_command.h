#pragma once

// Laying out a drive for the logon program: what a new drive C: needs before its first logon.

#include <filesystem>
#include <string>
#include <vector>

#include "admin/command_table.h"
#include "admin/io.h"

namespace quillbex::admin {

// Makes the host directory `drive` (and its parents) when missing, then in it the program file
// QUILLBEX.EXE with the default settings (names up to 15 and 20 letters, earliest date
// 01-01-2025), the data directory LOGDATA and, when name keys are given, the access list
// LOGDATA/ACC.ESS with them, as `access add` adds them. What is there already is kept: an
// existing program file or data directory is not touched, and a key already listed is not
// added again, so the command may be run again on the same drive. The keys are all checked
// before anything is made; one the logon program could never match refuses the command
// (kExitRefused) and nothing is made. Each thing made is named on `io.out`.
int RunInit(const Io& io, const std::filesystem::path& drive, const std::vector<std::string>& keys);

// init.
void AddInitCommand(CommandTable& table);

}  // namespace quillbex::admin
