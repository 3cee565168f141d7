#pragma once

// Property checks of the fuzz targets: a failed check names itself and aborts, so that the
// fuzzer keeps the input that broke it.

#include <string_view>

namespace quillbex::fuzz {

[[noreturn]] void FailCheck(const char* condition, std::string_view what, const char* file,
                            int line);

}  // namespace quillbex::fuzz

#define FUZZ_CHECK(condition, what)   \
  ((condition) ? static_cast<void>(0) \
               : ::quillbex::fuzz::FailCheck(#condition, (what), __FILE__, __LINE__))
