#include "admin/logon_source.h"

#include "admin/admin_error.h"
#include "admin/gzip_file.h"
#include "admin/host_files.h"
#include "admin/log_records.h"
#include "logon/data_file_names.h"
#include "protect/ascii_case.h"

namespace quillbex::admin {

namespace fs = std::filesystem;

namespace {

using logon::data_file::kAccessList;
using logon::data_file::kHiddenLog;
using logon::data_file::kPlainLog;

// Every accessed line of the plain log says so in its own words; the protected form never
// does.
bool LooksPlain(std::string_view data) { return data.find(kAccessedLineStart) != data.npos; }

void ReadRecords(std::string data, const std::string& shown_as, SourceTotals& totals,
                 const std::function<void(const Logon&)>& each) {
  if (IsGzipData(data)) data = DecompressGzip(data, shown_as);
  const std::vector<LogRecord> records =
      LooksPlain(data) ? PlainLogRecords(data) : HiddenLogRecords(data);
  for (const LogRecord& record : records) {
    std::optional<LogStamp> stamp;
    if (record.whole() && record.name->text && record.accessed->text && record.accessed->ended) {
      stamp = ParseAccessedLine(*record.accessed->text);
    }
    if (!stamp) {
      ++totals.not_whole;
      continue;
    }
    ++totals.logons;
    each(Logon{*record.name->text, *stamp});
  }
}

}  // namespace

SourceTotals ForEachLogon(const Io& io, const std::vector<std::string>& sources, bool plain,
                          const std::function<void(const Logon&)>& each) {
  SourceTotals totals;
  for (const std::string& source : sources) {
    if (source == "-") {
      ReadRecords(ReadAll(io.in), "standard input", totals, each);
      continue;
    }
    std::error_code error;
    const fs::path path(source);
    if (fs::is_directory(path, error)) {
      const std::string_view log_name = plain ? kPlainLog : kHiddenLog;
      const auto log = FindDosName(path, log_name);
      if (!log) {
        if (!FindDosName(path, kAccessList)) {
          throw AdminError(kExitUsage, source + " holds neither " + std::string(log_name) +
                                           " nor " + std::string(kAccessList) +
                                           ": is it the data directory?");
        }
        continue;  // no logon recorded there yet
      }
      ReadRecords(ReadExistingFile(*log), log->string(), totals, each);
      continue;
    }
    const fs::path file = ResolveDosFile(path);
    ReadRecords(ReadExistingFile(file), file.string(), totals, each);
  }
  return totals;
}

bool NamePasses(std::string_view name, const std::vector<std::string>& filters) {
  if (filters.empty()) return true;
  const std::string upper = protect::AsciiUpper(name);
  const std::size_t blank = upper.find(' ');
  const std::string_view first = std::string_view(upper).substr(0, blank);
  const std::string_view last =
      blank == upper.npos ? std::string_view() : std::string_view(upper).substr(blank + 1);
  for (const std::string& filter : filters) {
    const std::string wanted = protect::AsciiUpper(filter);
    if (wanted == upper) return true;
    if (wanted.find(' ') == wanted.npos && (wanted == first || wanted == last)) return true;
  }
  return false;
}

}  // namespace quillbex::admin
