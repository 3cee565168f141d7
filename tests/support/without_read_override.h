#pragma once

// Root reads every file whatever its permission bits say, through two capabilities. While an
// object of this class lives, the calling thread has neither in force, so that a file without
// read permission is refused to it as to any other account. An account without them is not
// changed. Capabilities belong to a thread: the code under test must run on this one.

#include <linux/capability.h>

#include <filesystem>

namespace quillbex::testing {

class WithoutReadOverride {
 public:
  WithoutReadOverride();
  ~WithoutReadOverride();
  WithoutReadOverride(const WithoutReadOverride&) = delete;
  WithoutReadOverride& operator=(const WithoutReadOverride&) = delete;

 private:
  bool dropped_ = false;
  __user_cap_data_struct saved_[_LINUX_CAPABILITY_U32S_3] = {};
};

// For a child process about to run a program: takes the two capabilities away from it and from
// every program it runs (a program run by root regains its capabilities otherwise). False when
// they cannot be taken.
bool DropReadOverrideForGood();

// Whether a file without read permission, made in `directory`, is refused to this thread; a
// test of an unreadable file is skipped where it is not (a file system that ignores permission
// bits, say).
bool UnreadableFilesAreRefused(const std::filesystem::path& directory);

}  // namespace quillbex::testing
