#pragma once

// How a DOS error code that a file operation meets becomes the error number it raises.

#include "pc/kernel/dos_error.h"

namespace quillbex::dos {

// 2 file not found -> 53, 3 path not found and 15 invalid drive -> 76, 4 too many open files
// -> 67, 5 access denied and 32 sharing violation -> 75, 6 invalid handle -> 52, 33 lock
// violation -> 70, 39 disk full -> 61, anything else (a failed critical error among them)
// -> 57.
int RuntimeErrorFor(pc::DosError error);

// Raises the error number for `error`.
[[noreturn]] void RaiseFor(pc::DosError error);

}  // namespace quillbex::dos
