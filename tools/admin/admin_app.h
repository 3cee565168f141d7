#pragma once

// The command line of quillbex-admin.

#include "admin/io.h"

namespace quillbex::admin {

// Parses the command line and runs the command; returns the exit status (kExitSuccess,
// kExitRefused or kExitUsage). Help and version go to `io.out`, messages to `io.err`.
int RunAdmin(int argc, const char* const* argv, const Io& io);

}  // namespace quillbex::admin
