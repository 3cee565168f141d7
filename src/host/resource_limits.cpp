#include "host/resource_limits.h"

#include <algorithm>
#include <csignal>

#include "host/options.h"

namespace quillbex::host {
namespace {

struct CheckedLimit {
  int resource;
  const char* what;
  rlim_t least;
};

constexpr CheckedLimit kCheckedLimits[] = {
    {RLIMIT_FSIZE, "the file size (-f, in bytes)", kLeastFileSize},
    {RLIMIT_NOFILE, "open files (-n)", kLeastOpenFiles},
    {RLIMIT_CPU, "processor time (-t, in seconds)", kLeastCpuSeconds},
    {RLIMIT_STACK, "the stack size (-s, in bytes)", kLeastStack},
};

// Soft limits raised to the hard ones: the checked ones, and memory, whose lack would end a
// run as an internal failure.
constexpr int kRaisedLimits[] = {RLIMIT_FSIZE, RLIMIT_NOFILE, RLIMIT_CPU, RLIMIT_AS, RLIMIT_DATA};

rlim_t HostHardLimit(int resource) {
  rlimit limit{};
  if (getrlimit(resource, &limit) != 0) return RLIM_INFINITY;
  return limit.rlim_max;
}

}  // namespace

std::optional<std::string> LimitTooLow(rlim_t (*hard)(int resource)) {
  for (const CheckedLimit& checked : kCheckedLimits) {
    const rlim_t value = hard(checked.resource);
    if (value != RLIM_INFINITY && value < checked.least) {
      return std::string("the hard limit on ") + checked.what + " is " + std::to_string(value) +
             ", below " + std::to_string(checked.least);
    }
  }
  return std::nullopt;
}

void TakeResourceLimits() {
  if (const auto too_low = LimitTooLow(HostHardLimit)) {
    throw UsageError(*too_low + ": no record could be kept whole");
  }
  std::signal(SIGXFSZ, SIG_IGN);
  for (const int resource : kRaisedLimits) {
    rlimit limit{};
    if (getrlimit(resource, &limit) != 0 || limit.rlim_cur == limit.rlim_max) continue;
    limit.rlim_cur = limit.rlim_max;
    setrlimit(resource, &limit);  // best effort: the check above holds on the hard limits
  }
  // The stack only up to the usual size: an unlimited one would change how the process lays
  // out its memory, for it and for the programs it runs.
  rlimit stack{};
  if (getrlimit(RLIMIT_STACK, &stack) == 0 && stack.rlim_cur != RLIM_INFINITY &&
      stack.rlim_cur < kWantedStack) {
    stack.rlim_cur =
        stack.rlim_max == RLIM_INFINITY ? kWantedStack : std::min(stack.rlim_max, kWantedStack);
    setrlimit(RLIMIT_STACK, &stack);
  }
}

}  // namespace quillbex::host
