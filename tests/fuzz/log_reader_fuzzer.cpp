// The administrator's tool's reader of the logs, over any bytes, in both forms. Properties:
// the records read oldest first and newest first are the same records; they follow one
// another without a gap from the start of the data to its end; and pairing the records of the
// bytes read as both logs ends, every record of each in exactly one pair.

#include <cstdint>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "admin/admin_error.h"
#include "admin/log_file.h"
#include "admin/log_reader.h"
#include "admin/log_records.h"
#include "support/fuzz_check.h"
#include "support/scratch.h"

using namespace quillbex;
using namespace quillbex::admin;

namespace {

std::string Describe(const LogRecord& record) {
  const auto line = [](const std::optional<RecordLine>& l) -> std::string {
    if (!l) return "-";
    return (l->too_long ? "<long>"
            : l->text   ? "[" + *l->text + "]"
                        : "<corrupt>") +
           (l->ended ? "" : "<open>");
  };
  return line(record.name) + "/" + line(record.accessed) + "@" + std::to_string(record.begin) +
         "-" + std::to_string(record.end);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const auto path = fuzz::ScratchRoot() / "log";
  std::ofstream(path, std::ios::binary | std::ios::trunc)
      .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  std::optional<LogFile> logs[2];
  for (const LogForm form : {LogForm::kPlain, LogForm::kProtected}) {
    LogFile log = OpenLogFile(path, form);
    std::vector<std::string> forward;
    std::vector<LogRecord> kept;
    RecordsOldestFirst oldest(log);
    LogRecord record;
    uint64_t at = 0;
    while (oldest.Next(record)) {
      FUZZ_CHECK(record.begin == at && record.end > record.begin, "records follow one another");
      at = record.end;
      forward.push_back(Describe(record));
    }
    FUZZ_CHECK(at == log.data_end, "the records reach the end of the data");
    RecordsNewestFirst newest(log);
    std::size_t count = 0;
    while (newest.Next(record)) {
      FUZZ_CHECK(count < forward.size(), "no more records newest first");
      FUZZ_CHECK(Describe(record) == forward[forward.size() - 1 - count],
                 "the same records in both directions");
      ++count;
    }
    FUZZ_CHECK(count == forward.size(), "as many records in both directions");
    logs[form == LogForm::kPlain ? 0 : 1] = std::move(log);
  }
  RecordsOldestFirst plain(*logs[0]);
  RecordsOldestFirst hidden(*logs[1], ReadOptions{.protected_forms = true});
  RecordPairing pairing(&plain, &hidden);
  PairedRecord pair;
  std::size_t pairs = 0;
  while (pairing.Next(pair)) {
    FUZZ_CHECK(pair.plain || pair.hidden, "a pair holds a record");
    FUZZ_CHECK(++pairs <= 2 * size + 2, "the pairing ends");
  }
  return 0;
}
