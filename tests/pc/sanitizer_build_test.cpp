// The sanitizer build stops at undefined behaviour, including a floating-point value converted to
// an integer type that cannot hold it (a key script's wait or a clock offset gone out of range).

#include <gtest/gtest.h>

namespace {

#ifdef QUILLBEX_SANITIZED
int Truncated(double value) {
  volatile double kept = value;  // not folded away at compile time
  return static_cast<int>(kept);
}

TEST(SanitizerBuildDeathTest, AFloatCastOverflowStopsTheProgram) {
  EXPECT_DEATH(Truncated(1e300), "outside the range of representable values");
  EXPECT_DEATH(Truncated(__builtin_nan("")), "outside the range of representable values");
}
#endif

}  // namespace
