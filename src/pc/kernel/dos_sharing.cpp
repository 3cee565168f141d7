// Services of the DOS kernel for files that several stations share: commit (68h) and record
// locks (5Ch), over POSIX fsync and fcntl locks.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "pc/kernel/dos_kernel.h"
#include "pc/kernel/dos_kernel_impl.h"
#include "pc/kernel/record_lock_wait.h"

namespace quillbex::pc {

DosStatus DosKernel::Commit(Handle handle) {
  Impl& k = *impl_;
  k.Enter();
  if (k.FileOf(handle) == nullptr) return DosError::kInvalidHandle;
  return k.Guarded([&]() -> DosStatus {
    OpenFile* file = k.FileOf(handle);
    if (file->access == OpenAccess::kRead || file->medium_read_only) return DosStatus::Ok();
    if (fsync(file->fd) == 0) return DosStatus::Ok();
    if (errno == EINVAL) return DosStatus::Ok();  // a file that cannot be synced holds no data
    if (errno == ENOSPC || errno == EDQUOT) return DosError::kDiskFull;
    return k.HostError(errno, file->drive, true, DosError::kAccessDenied);
  });
}

void DosKernel::StartCommit(Handle handle) {
  const OpenFile* file = impl_->FileOf(handle);
  if (file == nullptr || file->access == OpenAccess::kRead || file->medium_read_only) return;
  sync_file_range(file->fd, 0, 0, SYNC_FILE_RANGE_WRITE);
}

DosStatus DosKernel::Lock(Handle handle) {
  Impl& k = *impl_;
  k.Enter();
  if (k.FileOf(handle) == nullptr) return DosError::kInvalidHandle;
  return k.Guarded([&]() -> DosStatus {
    OpenFile* file = k.FileOf(handle);
    struct flock whole {};
    // A handle the host opened for reading only can take only a shared lock (on a read-only
    // medium the first write then reports the disk write-protected).
    const bool host_read_only = file->access == OpenAccess::kRead || file->medium_read_only;
    whole.l_type = host_read_only ? F_RDLCK : F_WRLCK;
    whole.l_whence = SEEK_SET;  // from byte 0, length 0: every byte, also those still to come
    // Waited for in the host, woken when the holder lets go; a station holding the lock longer
    // than kLockWait makes this one report it instead of hanging the logon.
    switch (LockWithin(file->fd, whole, kLockWait)) {
      case LockWaitOutcome::kTaken:
        break;
      case LockWaitOutcome::kTimedOut:
        return DosError::kLockViolation;
      case LockWaitOutcome::kFailed:
        return k.HostError(errno, file->drive, true, DosError::kAccessDenied);
    }
    // The name may have been removed or given to another file while this waited (a station
    // that took back a log it had just made deletes it): then this handle holds a file no one
    // else will see.
    struct stat held {};
    struct stat named {};
    if (fstat(file->fd, &held) != 0) {
      return k.HostError(errno, file->drive, false, DosError::kAccessDenied);
    }
    if (lstat(file->host.c_str(), &named) != 0) {
      if (errno == ENOENT) return DosError::kFileNotFound;
      return k.HostError(errno, file->drive, false, DosError::kFileNotFound);
    }
    if (held.st_dev != named.st_dev || held.st_ino != named.st_ino) {
      return DosError::kFileNotFound;
    }
    return DosStatus::Ok();
  });
}

}  // namespace quillbex::pc
