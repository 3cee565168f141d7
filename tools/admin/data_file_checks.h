#pragma once

// What verify says about the access list and the pass-name file of a data directory: the
// states in which they let in more people than the administrator meant, or stop the logon.

#include <filesystem>

#include "admin/io.h"

namespace quillbex::admin {

// Warns (on the error stream) when the directory holds no ACC.ESS, so that every name is
// admitted, and when ACC.ESS or PASS.WRD is a symbolic link, is no plain file or cannot be
// read by this account (the logon program then ends in its error report), or can be read or
// changed by other accounts.
void WarnAboutDataFiles(const Io& io, const std::filesystem::path& directory);

}  // namespace quillbex::admin
