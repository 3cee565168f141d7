// Writes LOG.ON and LOGONS.LOG into DIR: RECORDS logons of NAMES people, as the recorder
// would have written them, and the access list ACC.ESS of those people, for the figures of
// quillbex-admin.
//
// Usage: quillbex_make_logs DIR RECORDS NAMES

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>

#include "protect/protected_line.h"
#include "support/large_logs.h"

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: quillbex_make_logs DIR RECORDS NAMES\n");
    return 2;
  }
  try {
    const std::size_t names = std::strtoull(argv[3], nullptr, 10);
    quillbex::testing::WriteLargeLogs(argv[1], std::strtoull(argv[2], nullptr, 10), names);
    std::ofstream list(std::filesystem::path(argv[1]) / "ACC.ESS", std::ios::binary);
    for (const std::string& name : quillbex::testing::LargeLogNames(names)) {
      list << quillbex::protect::ProtectLine(name) << "\r\n";
    }
    if (!list.flush()) throw std::runtime_error("cannot write the access list");
    // Owner only, as the logon program's data files are kept.
    for (const char* file : {"ACC.ESS", "LOG.ON", "LOGONS.LOG"}) {
      std::filesystem::permissions(
          std::filesystem::path(argv[1]) / file,
          std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    }
  } catch (const std::exception& error) {
    std::fprintf(stderr, "quillbex_make_logs: %s\n", error.what());
    return 1;
  }
  return 0;
}
