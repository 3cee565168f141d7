#pragma once

// A log record as the commands show it: its name, its date and time, and what is wrong with
// it when it is not whole.

#include <optional>
#include <string>

#include "admin/log_reader.h"
#include "admin/log_stamp.h"

namespace quillbex::admin {

struct ShownRecord {
  std::optional<std::string> name;  // the name line, when the record has one that reads
  std::optional<LogStamp> stamp;    // from the accessed line, when there is one that reads
  std::string cut;                  // what is wrong with the record; empty when it is whole
  bool Whole() const { return cut.empty(); }
};

ShownRecord ShowRecord(const LogRecord& record);

}  // namespace quillbex::admin
