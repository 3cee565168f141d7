#include "admin/log_lock.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>
#include <thread>
#include <utility>

#include "admin/admin_error.h"

namespace quillbex::admin {

namespace fs = std::filesystem;

namespace {

[[noreturn]] void Fail(const fs::path& path, const std::string& what, int error) {
  throw AdminError(kExitUsage, path.string() + ": " + what + ": " + std::strerror(error));
}

// Open file description locks: they conflict with the stations' record locks, and unlike
// those they are not given back when another descriptor of the same file is closed.
bool TryLock(int fd, LockKind kind) {
  struct flock whole {};
  whole.l_type = kind == LockKind::kShared ? F_RDLCK : F_WRLCK;
  whole.l_whence = SEEK_SET;
  for (;;) {
    if (::fcntl(fd, F_OFD_SETLK, &whole) == 0) return true;
    if (errno != EINTR) return false;
  }
}

}  // namespace

std::optional<LockedLog> LockedLog::Open(const fs::path& path, LockKind kind,
                                         std::chrono::milliseconds wait) {
  const int flags = (kind == LockKind::kShared ? O_RDONLY : O_RDWR) | O_CLOEXEC | O_NOFOLLOW;
  for (;;) {
    const int fd = ::open(path.c_str(), flags);
    if (fd < 0) {
      if (errno == ENOENT) return std::nullopt;
      Fail(path, "cannot open", errno);
    }
    LockedLog log(fd, path, {});
    if (::fstat(fd, &log.status_) != 0) Fail(path, "cannot read", errno);
    if (!S_ISREG(log.status_.st_mode)) Fail(path, "cannot lock", EINVAL);
    WaitForLock(fd, kind, path, wait);
    struct stat named {};
    if (::lstat(path.c_str(), &named) != 0) {
      if (errno == ENOENT) return std::nullopt;
      Fail(path, "cannot read", errno);
    }
    if (named.st_dev == log.status_.st_dev && named.st_ino == log.status_.st_ino) {
      // Its size as it stands under the lock.
      if (::fstat(fd, &log.status_) != 0) Fail(path, "cannot read", errno);
      return log;
    }
  }
}

LockedLog::LockedLog(LockedLog&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)), path_(std::move(other.path_)), status_(other.status_) {}

LockedLog& LockedLog::operator=(LockedLog&& other) noexcept {
  if (this != &other) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = std::exchange(other.fd_, -1);
    path_ = std::move(other.path_);
    status_ = other.status_;
  }
  return *this;
}

LockedLog::~LockedLog() {
  if (fd_ >= 0) ::close(fd_);
}

void WaitForLock(int fd, LockKind kind, const fs::path& shown_as, std::chrono::milliseconds wait) {
  const auto give_up = std::chrono::steady_clock::now() + wait;
  // A station holds the lock for the few milliseconds of its record: polled, as the stations
  // poll, so that one that never lets go makes this report it.
  std::chrono::milliseconds pause{1};
  while (!TryLock(fd, kind)) {
    if (errno != EACCES && errno != EAGAIN) Fail(shown_as, "cannot lock", errno);
    if (std::chrono::steady_clock::now() >= give_up) {
      throw AdminError(kExitUsage, shown_as.string() + ": still locked by a logon after " +
                                       std::to_string(wait.count() / 1000) + " seconds; try again");
    }
    std::this_thread::sleep_for(pause);
    pause = std::min(pause * 2, std::chrono::milliseconds{50});
  }
}

void Unlock(int fd) {
  struct flock whole {};
  whole.l_type = F_UNLCK;
  whole.l_whence = SEEK_SET;
  ::fcntl(fd, F_OFD_SETLK, &whole);
}

void LockNewFile(int fd, const fs::path& shown_as) {
  if (!TryLock(fd, LockKind::kExclusive)) Fail(shown_as, "cannot lock", errno);
}

}  // namespace quillbex::admin
