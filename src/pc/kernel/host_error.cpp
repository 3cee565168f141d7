// The one place where a host errno becomes a DOS error, or the critical error (write-protected,
// drive not ready, general failure) that a drive would raise for it.

#include <cerrno>

#include "pc/kernel/dos_kernel_impl.h"

namespace quillbex::pc {

DosError DosKernel::Impl::HostError(int host_errno, uint8_t drive, bool writing,
                                    DosError not_found) const {
  switch (host_errno) {
    case EROFS:
      if (writing) throw HostFailure{drive, true, CriticalErrorCode::kWriteProtected};
      return DosError::kAccessDenied;
    case EIO:
      throw HostFailure{drive, writing, CriticalErrorCode::kGeneralFailure};
    case ENODEV:
    case ENXIO:
    case ESTALE:
      throw HostFailure{drive, writing, CriticalErrorCode::kDriveNotReady};
    case ENOENT:
      return not_found;
    case ENOTDIR:
    case ELOOP:
    case ENAMETOOLONG:
      return DosError::kPathNotFound;
    case EMFILE:
    case ENFILE:
      return DosError::kTooManyOpenFiles;
    case ENOMEM:
      return DosError::kInsufficientMemory;
    default:  // EACCES, EPERM, EEXIST, EISDIR, ENOTEMPTY, ENOSPC, EBUSY, ...
      return DosError::kAccessDenied;
  }
}

}  // namespace quillbex::pc
