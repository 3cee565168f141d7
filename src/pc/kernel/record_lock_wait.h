#pragma once

// Takes a POSIX record lock, waiting for it in the kernel for at most a given time: the waiter
// is woken the moment the holder lets go, rather than sleeping between tries, and a holder that
// keeps the lock past the limit makes the waiter report it instead of hanging.

#include <fcntl.h>

#include <chrono>

namespace quillbex::pc {

enum class LockWaitOutcome {
  kTaken,
  kTimedOut,  // another process held a conflicting lock for the whole limit
  kFailed,    // fcntl refused the lock for another reason; errno tells it
};

// `lock` as for fcntl(F_SETLK). Each call arms a timer of its own that interrupts the blocking
// wait at the limit (with a signal whose handler does nothing and does not restart the call).
LockWaitOutcome LockWithin(int fd, struct flock& lock, std::chrono::milliseconds limit);

}  // namespace quillbex::pc
