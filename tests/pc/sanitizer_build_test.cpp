// The sanitizer build stops at undefined behaviour, including a floating-point value converted to
// an integer type that cannot hold it (a key script's wait or a clock offset gone out of range).

#include <gtest/gtest.h>

namespace {

#ifdef QUILLBEX_SANITIZED
int Truncated(volatile double value) { return static_cast<int>(value); }

TEST(SanitizerBuildDeathTest, AFloatCastOverflowStopsTheProgram) {
  EXPECT_DEATH(Truncated(1e300), "outside the range of representable values");
  EXPECT_DEATH(Truncated(__builtin_nan("")), "outside the range of representable values");
}
#endif

}  // namespace
