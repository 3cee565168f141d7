#include "pc/kernel/record_lock_wait.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace quillbex::pc {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

struct flock WholeFile(short type) {
  struct flock whole {};
  whole.l_type = type;
  whole.l_whence = SEEK_SET;
  return whole;
}

// A file, and another process that holds a lock on it for a while. POSIX record locks belong
// to processes, so only another process can keep this one waiting.
class RecordLockWait : public ::testing::Test {
 protected:
  void SetUp() override {
    path_ = fs::temp_directory_path() / ("quillbex-lock-" + std::to_string(getpid()));
    fd_ = open(path_.c_str(), O_RDWR | O_CREAT | O_TRUNC, 0600);
    ASSERT_GE(fd_, 0);
  }
  void TearDown() override {
    if (holder_ > 0) {
      kill(holder_, SIGKILL);
      waitpid(holder_, nullptr, 0);
    }
    close(fd_);
    fs::remove(path_);
  }

  // Another process takes the lock, says so through a pipe, keeps it for `hold`, then ends.
  void HoldElsewhere(std::chrono::milliseconds hold) {
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    holder_ = fork();
    ASSERT_GE(holder_, 0);
    if (holder_ == 0) {
      const int fd = open(path_.c_str(), O_RDWR);
      struct flock whole = WholeFile(F_WRLCK);
      if (fd < 0 || fcntl(fd, F_SETLK, &whole) != 0) _exit(1);
      const char byte = 1;
      if (write(ready[1], &byte, 1) != 1) _exit(1);
      usleep(static_cast<useconds_t>(std::chrono::microseconds(hold).count()));
      _exit(0);
    }
    close(ready[1]);
    char byte = 0;
    ASSERT_EQ(read(ready[0], &byte, 1), 1) << "the holder could not take the lock";
    close(ready[0]);
  }

  int HolderStatus() {
    int status = 0;
    waitpid(holder_, &status, 0);
    holder_ = 0;
    return status;
  }

  fs::path path_;
  int fd_ = -1;
  pid_t holder_ = 0;
};

TEST_F(RecordLockWait, AFreeLockIsTakenAtOnce) {
  struct flock whole = WholeFile(F_WRLCK);
  EXPECT_EQ(LockWithin(fd_, whole, 0ms), LockWaitOutcome::kTaken);
}

TEST_F(RecordLockWait, TheWaiterTakesTheLockWhenTheHolderLetsGo) {
  ASSERT_NO_FATAL_FAILURE(HoldElsewhere(300ms));
  struct flock whole = WholeFile(F_WRLCK);
  EXPECT_EQ(LockWithin(fd_, whole, 60s), LockWaitOutcome::kTaken);
  // Taken because the holder ended, not beside it.
  EXPECT_EQ(HolderStatus(), 0);
}

TEST_F(RecordLockWait, AHolderThatKeepsTheLockPastTheLimitIsReported) {
  ASSERT_NO_FATAL_FAILURE(HoldElsewhere(60s));
  for (const short type : {short{F_WRLCK}, short{F_RDLCK}}) {
    struct flock whole = WholeFile(type);
    EXPECT_EQ(LockWithin(fd_, whole, 200ms), LockWaitOutcome::kTimedOut) << type;
  }
  // The wake-up signals of the finished waits harm nothing later on.
  usleep(100'000);
  struct flock whole = WholeFile(F_WRLCK);
  EXPECT_EQ(LockWithin(fd_, whole, 100ms), LockWaitOutcome::kTimedOut);
}

TEST_F(RecordLockWait, AWriteLockOnAFileOpenForReadingFails) {
  const int read_only = open(path_.c_str(), O_RDONLY);
  ASSERT_GE(read_only, 0);
  struct flock whole = WholeFile(F_WRLCK);
  EXPECT_EQ(LockWithin(read_only, whole, 100ms), LockWaitOutcome::kFailed);
  EXPECT_EQ(errno, EBADF);
  close(read_only);
}

}  // namespace
}  // namespace quillbex::pc
