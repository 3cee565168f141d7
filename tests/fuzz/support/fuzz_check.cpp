/*
 * Prints the failed property to stderr, bounding its text by length since a view need not end in
 * zero, then aborts.
 */
#include "support/fuzz_check.h"

#include <cstdio>
#include <cstdlib>

namespace quillbex::fuzz {

void FailCheck(const char* condition, std::string_view what, const char* file, int line) {
  std::fprintf(stderr, "\n%s:%d: property failed: %.*s\n  (%s)\n", file, line,
               static_cast<int>(what.size()), what.data(), condition);
  std::abort();
}

}  // namespace quillbex::fuzz
