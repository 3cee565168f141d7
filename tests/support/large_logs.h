#pragma once

// Large logs made fast, for the figures and the memory tests: both logs of a data directory
// as the recorder would have written them over years of logons, without running one.

#include <cstddef>
#include <filesystem>
#include <string>
#include <vector>

namespace quillbex::testing {

// `count` names "FIRST LAST" (upper case, as name lines hold them), the same on every run.
std::vector<std::string> LargeLogNames(std::size_t count);

// Writes LOG.ON and LOGONS.LOG into `directory`: `records` logons of `names` people in turn,
// a few minutes apart from 1 January 2024 on.
void WriteLargeLogs(const std::filesystem::path& directory, std::size_t records, std::size_t names);

}  // namespace quillbex::testing
