#include "admin/leftover_guard.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace quillbex::admin {

namespace {

constexpr char kDisarmed = 'd';

[[noreturn]] void Guard(int pipe, int directory, const std::string& prefix, dev_t device,
                        ino_t inode) {
  char word = 0;
  ssize_t got = 0;
  do {
    got = ::read(pipe, &word, 1);
  } while (got < 0 && errno == EINTR);
  if (got == 1 && word == kDisarmed) ::_exit(0);
  // The run ended without disarming: whatever still names the new file goes.
  if (DIR* entries = ::fdopendir(directory)) {
    while (const dirent* entry = ::readdir(entries)) {
      if (std::strncmp(entry->d_name, prefix.c_str(), prefix.size()) != 0) continue;
      struct stat status {};
      if (::fstatat(::dirfd(entries), entry->d_name, &status, AT_SYMLINK_NOFOLLOW) == 0 &&
          status.st_dev == device && status.st_ino == inode) {
        ::unlinkat(::dirfd(entries), entry->d_name, 0);
      }
    }
  }
  ::_exit(0);
}

}  // namespace

LeftoverGuard::LeftoverGuard(int directory, std::string prefix, int file) {
  struct stat status {};
  if (::fstat(file, &status) != 0) return;
  int ends[2];
  if (::pipe2(ends, O_CLOEXEC) != 0) return;
  const pid_t child = ::fork();
  if (child < 0) {
    ::close(ends[0]);
    ::close(ends[1]);
    return;
  }
  if (child == 0) {
    // Out of the run's session, so that a signal to its process group spares the guard, and
    // holding none of its files (a pipe of standard output kept open would hold up a reader).
    ::setsid();
    ::close(ends[1]);  // else the guard would hold its own pipe open
    const int directory_copy = ::fcntl(directory, F_DUPFD, 3);
    const int pipe_copy = ::fcntl(ends[0], F_DUPFD, 3);
    if (directory_copy < 0 || pipe_copy < 0) ::_exit(0);
    const int highest = std::max(directory_copy, pipe_copy);
    for (int fd = 3; fd < highest; ++fd) {
      if (fd != directory_copy && fd != pipe_copy) ::close(fd);
    }
    ::close_range(static_cast<unsigned>(highest) + 1, ~0U, 0);
    const int null = ::open("/dev/null", O_RDWR);
    if (null >= 0) {
      ::dup2(null, 0);
      ::dup2(null, 1);
      ::dup2(null, 2);
      if (null > 2) ::close(null);
    }
    Guard(pipe_copy, directory_copy, prefix, status.st_dev, status.st_ino);
  }
  ::close(ends[0]);
  guard_ = child;
  pipe_ = ends[1];
}

void LeftoverGuard::Disarm() {
  if (guard_ < 0) return;
  const char word = kDisarmed;
  while (::write(pipe_, &word, 1) < 0 && errno == EINTR) {
  }
  ::close(pipe_);
  while (::waitpid(guard_, nullptr, 0) < 0 && errno == EINTR) {
  }
  guard_ = -1;
  pipe_ = -1;
}

}  // namespace quillbex::admin
