/*
 * Takes away the two capabilities that let root read files regardless of permission bits, either
 * for an object's lifetime or for programs run later. A probe file then tells whether permissions
 * are really enforced in a directory.
 */
#include "support/without_read_override.h"

#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>

namespace quillbex::testing {
namespace {

// A pid of 0 addresses the calling thread.
__user_cap_header_struct ThisThread() { return {_LINUX_CAPABILITY_VERSION_3, 0}; }

constexpr unsigned kReadOverrides = (1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH);

}  // namespace

WithoutReadOverride::WithoutReadOverride() {
  __user_cap_header_struct header = ThisThread();
  if (syscall(SYS_capget, &header, saved_) != 0) {
    throw std::runtime_error(std::string("capget: ") + std::strerror(errno));
  }
  if ((saved_[0].effective & kReadOverrides) == 0) return;
  __user_cap_data_struct lowered[_LINUX_CAPABILITY_U32S_3];
  std::memcpy(lowered, saved_, sizeof lowered);
  // Only the effective set is lowered. The permitted set keeps both bits, which is what lets the
  // destructor raise them again.
  lowered[0].effective &= ~kReadOverrides;
  header = ThisThread();
  if (syscall(SYS_capset, &header, lowered) != 0) {
    throw std::runtime_error(std::string("capset: ") + std::strerror(errno));
  }
  dropped_ = true;
}

WithoutReadOverride::~WithoutReadOverride() {
  if (!dropped_) return;
  __user_cap_header_struct header = ThisThread();
  syscall(SYS_capset, &header, saved_);  // raising back within the permitted set cannot fail
}

bool DropReadOverrideForGood() {
  __user_cap_header_struct header = ThisThread();
  __user_cap_data_struct current[_LINUX_CAPABILITY_U32S_3] = {};
  if (syscall(SYS_capget, &header, current) != 0) return false;
  if ((current[0].permitted & kReadOverrides) == 0) return true;
  for (const int capability : {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH}) {
    // The bounding set limits what running a program can grant, even to root. Dropping from it
    // needs CAP_SETPCAP, without which the call fails.
    if (prctl(PR_CAPBSET_DROP, capability, 0, 0, 0) != 0) return false;
  }
  return true;
}

bool UnreadableFilesAreRefused(const std::filesystem::path& directory) {
  const std::filesystem::path probe = directory / "unreadable-probe";
  // Mode 0 governs later opens, not this creating one. With O_EXCL a probe that already exists
  // makes the call fail, and the function throws.
  const int made = open(probe.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0);
  if (made < 0) throw std::runtime_error("cannot make " + probe.string());
  close(made);
  const int opened = open(probe.c_str(), O_RDONLY | O_CLOEXEC);
  if (opened >= 0) close(opened);
  std::filesystem::remove(probe);
  return opened < 0;
}

}  // namespace quillbex::testing
