#pragma once

// The logons that a command's sources hold, one at a time: data directories (their log) and
// log files, plain or protected, compressed or not, or standard input ("-").

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "admin/io.h"
#include "admin/log_stamp.h"

namespace quillbex::admin {

struct Logon {
  std::string name;  // as the name line holds it ("JOHN SMITH")
  LogStamp stamp;
};

struct SourceTotals {
  std::size_t logons = 0;
  std::size_t not_whole = 0;  // records left out: cut, or without a date that reads
};

// Calls `each` for every whole record of the sources, in the order of the sources and, within
// one, oldest first. A data directory gives its hidden log LOG.ON (with `plain` its plain log
// LOGONS.LOG); a file is read in the form its bytes show. A data directory without its log
// gives nothing when its access list is there (no logon recorded yet) and is an error
// (AdminError, kExitUsage) when neither is.
SourceTotals ForEachLogon(const Io& io, const std::vector<std::string>& sources, bool plain,
                          const std::function<void(const Logon&)>& each);

// Whether the name passes the filters: none given, a filter of one word that is its first or
// its last name, or a filter that is the whole name, without regard to case.
bool NamePasses(std::string_view name, const std::vector<std::string>& filters);

}  // namespace quillbex::admin
