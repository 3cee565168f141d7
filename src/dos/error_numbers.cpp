/*
 * Turns DOS errors into the console's error numbers, and RaiseFor raises the result for the file
 * code. Several DOS errors share one number, so the DOS code cannot be told from it afterwards.
 */
#include "dos/error_numbers.h"

#include "console/runtime_error.h"

namespace quillbex::dos {

int RuntimeErrorFor(pc::DosError error) {
  using pc::DosError;
  namespace err = console::err;
  switch (error) {
    case DosError::kFileNotFound:
      return err::kFileNotFound;
    case DosError::kPathNotFound:
    case DosError::kInvalidDrive:
      return err::kPathNotFound;
    case DosError::kTooManyOpenFiles:
      return err::kDirectoryFull;
    case DosError::kAccessDenied:
    case DosError::kSharingViolation:
      return err::kPathFileAccess;
    case DosError::kInvalidHandle:
      return err::kBadFileNumber;
    case DosError::kLockViolation:
      return err::kPermissionDenied;
    case DosError::kDiskFull:
      return err::kDiskFull;
    // kNone would end here too, so check for failure before calling.
    default:
      return err::kDeviceIoError;
  }
}

void RaiseFor(pc::DosError error) { console::Raise(RuntimeErrorFor(error)); }

}  // namespace quillbex::dos
