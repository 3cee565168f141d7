#include "admin/shown_record.h"

#include <vector>

namespace quillbex::admin {

namespace {

std::string LineFault(const RecordLine& line) {
  return line.too_long ? "line too long" : "corrupt line";
}

}  // namespace

ShownRecord ShowRecord(const LogRecord& record) {
  ShownRecord shown;
  std::vector<std::string> faults;
  if (record.name) {
    shown.name = record.name->text;
    if (!shown.name) {
      faults.push_back(record.accessed && !record.name->too_long ? "corrupt name line"
                                                                 : LineFault(*record.name));
    }
  }
  if (record.accessed) {
    if (record.accessed->text) shown.stamp = ParseAccessedLine(*record.accessed->text);
    if (!record.name) faults.push_back("no name line");
    if (!shown.stamp) {
      faults.push_back(record.accessed->text ? "unreadable accessed line"
                                             : LineFault(*record.accessed));
    }
  } else if (record.name && shown.name) {
    faults.push_back("no accessed line");
  }
  const RecordLine& last = record.accessed ? *record.accessed : *record.name;
  if (!last.ended) faults.push_back("no line end");
  for (const std::string& fault : faults) {
    shown.cut += (shown.cut.empty() ? "" : ", ") + fault;
  }
  return shown;
}

}  // namespace quillbex::admin
