#pragma once

// A test run once on each codec path, the path made the one in use for the test and the one
// before it put back after; a path this processor does not run is skipped.

#include <gtest/gtest.h>

#include <string>

#include "protect/codec_path.h"

namespace quillbex::protect {

class CodecPathTest : public ::testing::TestWithParam<CodecPath> {
 protected:
  void SetUp() override {
    before_ = ActiveCodecPath();
    if (!UseCodecPath(GetParam())) GTEST_SKIP() << "this processor does not run the path";
  }
  void TearDown() override { UseCodecPath(before_); }

 private:
  CodecPath before_ = CodecPath::kPortable;
};

inline std::string CodecPathTestName(const ::testing::TestParamInfo<CodecPath>& path) {
  return std::string(CodecPathName(path.param));
}

}  // namespace quillbex::protect
