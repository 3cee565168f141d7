#pragma once

// The logs opened under the record locks the logon program takes: an fcntl lock over every
// byte of the file (from byte 0, with no end), exclusive while a station writes its record.
// A station locks LOGONS.LOG first, then LOG.ON, and holds both until its record stands whole
// in both; a command that takes them in the same order sees every record whole or not yet.

#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <optional>

namespace quillbex::admin {

enum class LockKind { kShared, kExclusive };

// How long a command waits for a station's lock before it gives up: longer than any record
// takes, as long as a station waits for another's.
inline constexpr std::chrono::seconds kLogLockWait{30};

class LockedLog {
 public:
  // The file at `path`, opened (for writing too when kExclusive) and locked, waiting up to
  // `wait` for the stations that hold it. The lock is held on the file that has the name once
  // it is granted: a file that was renamed or removed meanwhile is opened again by its name.
  // std::nullopt when there is no file of that name; throws AdminError (kExitUsage) when it
  // cannot be opened or the lock is not granted in time.
  static std::optional<LockedLog> Open(const std::filesystem::path& path, LockKind kind,
                                       std::chrono::milliseconds wait = kLogLockWait);

  LockedLog(LockedLog&& other) noexcept;
  LockedLog& operator=(LockedLog&& other) noexcept;
  LockedLog(const LockedLog&) = delete;
  LockedLog& operator=(const LockedLog&) = delete;
  ~LockedLog();  // gives the lock back

  int fd() const { return fd_; }
  const struct stat& status() const { return status_; }
  const std::filesystem::path& path() const { return path_; }

 private:
  LockedLog(int fd, std::filesystem::path path, const struct stat& status)
      : fd_(fd), path_(std::move(path)), status_(status) {}
  int fd_ = -1;
  std::filesystem::path path_;
  struct stat status_ {};
};

// Takes the lock on the open file, waiting up to `wait` for the stations that hold it; throws
// AdminError (kExitUsage) when it is not granted in time. Unlock gives it back.
void WaitForLock(int fd, LockKind kind, const std::filesystem::path& shown_as,
                 std::chrono::milliseconds wait = kLogLockWait);
void Unlock(int fd);

// Takes the lock on a file that no one else can have yet (a new file without a name): kept
// until the descriptor is closed. Throws AdminError when the host refuses it.
void LockNewFile(int fd, const std::filesystem::path& shown_as);

}  // namespace quillbex::admin
