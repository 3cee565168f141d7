#pragma once

// Comparing the hidden log LOG.ON with the plain log LOGONS.LOG of a data directory.

#include <filesystem>

#include "admin/command_table.h"
#include "admin/io.h"

namespace quillbex::admin {

// Record by record (a record is a name line and an accessed line), LOG.ON must hold exactly
// the protected forms of the lines of LOGONS.LOG. Prints how many records agree, then every
// record that does not, with both versions: one missing from either log, one cut short (a
// name line without its accessed line, a line cut off) in either log or both, one changed;
// the records after it are compared as usual. Both logs missing agree (no logon recorded
// yet); one of them missing is a difference. kExitSuccess when they agree, kExitRefused when
// they do not; a missing directory is kExitUsage. Warns first about the directory's ACC.ESS and
// PASS.WRD (WarnAboutDataFiles). With `all_generations`, each log is read with its rotated
// generations before it, oldest first (compressed ones as they are).
int RunVerify(const Io& io, const std::filesystem::path& directory, bool all_generations = false);

// verify.
void AddVerifyCommand(CommandTable& table);

}  // namespace quillbex::admin
