// Services of the DOS kernel for files that several stations share: commit (68h) and record
// locks (5Ch), over POSIX fsync and fcntl locks.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <thread>

#include "pc/kernel/dos_kernel.h"
#include "pc/kernel/dos_kernel_impl.h"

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
    const auto give_up = std::chrono::steady_clock::now() + kLockWait;
    // Polled rather than waited for in the host: a station holding the lock longer than
    // kLockWait makes this one report it instead of hanging the logon.
    std::chrono::milliseconds pause{1};
    while (fcntl(file->fd, F_SETLK, &whole) != 0) {
      if (errno == EINTR) continue;
      if (errno != EACCES && errno != EAGAIN) {
        return k.HostError(errno, file->drive, true, DosError::kAccessDenied);
      }
      if (std::chrono::steady_clock::now() >= give_up) return DosError::kLockViolation;
      std::this_thread::sleep_for(pause);
      pause = std::min(pause * 2, std::chrono::milliseconds{50});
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
