#pragma once

// Between giving a new file a temporary name and renaming it over the old one, a run killed
// with SIGKILL would leave the temporary name behind. A guard is a small process that outlives
// such a run: it waits on a pipe from this one and, should the pipe close before the guard is
// disarmed, removes every entry of the directory whose name begins with the prefix and which
// is still the new file (the same inode), then ends.

#include <sys/types.h>

#include <string>

namespace quillbex::admin {

class LeftoverGuard {
 public:
  // Guards the new file open as `file`, in the directory open as `directory`. Without a guard
  // process (fork failing), the next replacement still removes what is left.
  LeftoverGuard(int directory, std::string prefix, int file);
  ~LeftoverGuard() { Disarm(); }
  LeftoverGuard(const LeftoverGuard&) = delete;
  LeftoverGuard& operator=(const LeftoverGuard&) = delete;

  // The file has its own name now (or its temporary one is removed): the guard ends.
  void Disarm();

 private:
  pid_t guard_ = -1;
  int pipe_ = -1;
};

}  // namespace quillbex::admin
