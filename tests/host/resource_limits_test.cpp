/*
 * Checks that LimitTooLow names a hard limit that is too small and its value, and returns nothing
 * when the start may go on. The limits come from a table read through FakeHardLimit, so the test
 * process keeps its own.
 */
#include "host/resource_limits.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <map>

namespace quillbex::host {
namespace {

using ::testing::HasSubstr;

std::map<int, rlim_t> hard_limits;

// A resource missing from the table counts as unlimited, so a case is refused only for a limit it
// lists.
rlim_t FakeHardLimit(int resource) {
  const auto found = hard_limits.find(resource);
  return found == hard_limits.end() ? RLIM_INFINITY : found->second;
}

TEST(ResourceLimits, OnlyAHardLimitBelowWhatARecordNeedsRefusesTheStart) {
  struct Case {
    std::map<int, rlim_t> limits;
    const char* refusal;  // nullptr: the start goes on
  };
  for (const Case& c : {
           // Limits exactly at the least values pass; only smaller ones refuse.
           Case{{}, nullptr},
           Case{{{RLIMIT_FSIZE, kLeastFileSize}, {RLIMIT_NOFILE, kLeastOpenFiles}}, nullptr},
           Case{{{RLIMIT_FSIZE, 1024}}, "the hard limit on the file size (-f, in bytes) is 1024"},
           Case{{{RLIMIT_FSIZE, 0}}, "is 0, below 1048576"},
           Case{{{RLIMIT_NOFILE, 8}}, "the hard limit on open files (-n) is 8, below 32"},
           Case{{{RLIMIT_CPU, 1}}, "processor time (-t, in seconds) is 1"},
           Case{{{RLIMIT_STACK, 65536}}, "the stack size (-s, in bytes) is 65536"},
       }) {
    hard_limits = c.limits;
    const auto refusal = LimitTooLow(FakeHardLimit);
    if (c.refusal == nullptr) {
      // The streamed text is evaluated only on failure, when refusal holds a value.
      EXPECT_FALSE(refusal) << *refusal;
    } else {
      ASSERT_TRUE(refusal) << c.refusal;
      EXPECT_THAT(*refusal, HasSubstr(c.refusal));
    }
  }
}

}  // namespace
}  // namespace quillbex::host
