// Writes LOG.ON and LOGONS.LOG into DIR: RECORDS logons of NAMES people, as the recorder
// would have written them, for the figures of quillbex-admin.
//
// Usage: quillbex_make_logs DIR RECORDS NAMES

#include <cstdio>
#include <cstdlib>
#include <exception>

#include "support/large_logs.h"

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: quillbex_make_logs DIR RECORDS NAMES\n");
    return 2;
  }
  try {
    quillbex::testing::WriteLargeLogs(argv[1], std::strtoull(argv[2], nullptr, 10),
                                      std::strtoull(argv[3], nullptr, 10));
  } catch (const std::exception& error) {
    std::fprintf(stderr, "quillbex_make_logs: %s\n", error.what());
    return 1;
  }
  return 0;
}
