#include "admin/verify_command.h"

#include <algorithm>
#include <iterator>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "admin/admin_error.h"
#include "admin/data_file_checks.h"
#include "admin/gzip_file.h"
#include "admin/host_files.h"
#include "admin/log_generations.h"
#include "admin/log_records.h"
#include "admin/text_lines.h"
#include "logon/data_file_names.h"
#include "pc/kernel/host_attributes.h"

namespace quillbex::admin {

namespace fs = std::filesystem;

namespace {

using logon::data_file::kHiddenLog;
using logon::data_file::kPlainLog;

struct Log {
  bool present = false;
  std::vector<LogRecord> records;  // oldest first
};

// The log's records; with `all`, those of its rotated generations before them, each
// generation's records read on their own, so that one cut at its end spoils no other.
Log LoadLog(const fs::path& directory, std::string_view dos_name, bool all) {
  std::vector<fs::path> files;
  if (all) {
    for (const LogGeneration& generation : FindGenerations(directory, dos_name)) {
      files.push_back(generation.path);
    }
  }
  if (const auto path = FindDosName(directory, dos_name)) files.push_back(*path);
  Log log;
  const bool plain = dos_name == kPlainLog;
  for (const fs::path& file : files) {
    std::string data = ReadExistingFile(file);
    if (IsGzipData(data)) data = DecompressGzip(data, file.string());
    std::vector<LogRecord> records = plain ? PlainLogRecords(data) : HiddenLogRecords(data);
    log.records.insert(log.records.end(), std::make_move_iterator(records.begin()),
                       std::make_move_iterator(records.end()));
    log.present = true;
  }
  return log;
}

std::string Shown(const std::optional<RecordLine>& line) {
  if (!line) return "(none)";
  return line->text ? Quoted(*line->text) : "(corrupt line)";
}

void ShowVersion(const Io& io, std::string_view log_name, const std::optional<LogRecord>& record) {
  if (!record) return;
  io.out << "  " << log_name << " name line: " << Shown(record->name) << '\n';
  io.out << "  " << log_name << " accessed line: " << Shown(record->accessed) << '\n';
}

// What is wrong with a record that does not agree, as "record N ..." goes on.
std::string Finding(const PairedRecord& pair) {
  switch (pair.pairing) {
    case Pairing::kAgree:
      return "agrees";
    case Pairing::kDiffers:
      return "differs";
    case Pairing::kCut:
      if (pair.plain_cut && pair.hidden_cut) return "is cut in both logs";
      return std::string("is cut in ") + std::string(pair.plain_cut ? kPlainLog : kHiddenLog);
    case Pairing::kOnlyPlain:
      return std::string("is missing from ") + std::string(kHiddenLog) +
             (pair.plain->whole() ? "" : " and cut in " + std::string(kPlainLog));
    case Pairing::kOnlyHidden:
      return std::string("is missing from ") + std::string(kPlainLog) +
             (pair.hidden->whole() ? "" : " and cut in " + std::string(kHiddenLog));
  }
  return "differs";
}

// The data files whose DOS attributes the logon program reads.
constexpr std::string_view kAttributeFiles[] = {
    logon::data_file::kAccessList, logon::data_file::kPassNames, kHiddenLog, kPlainLog};

// A file whose user.DOSATTRIB cannot be read is taken by the logon program as one without
// attributes: a read-only log is then written to, a hidden file found by every search.
void WarnOfUnreadableAttributes(const Io& io, const fs::path& directory) {
  for (const std::string_view name : kAttributeFiles) {
    const auto path = FindDosName(directory, name);
    if (path && pc::ReadStoredDosAttributes(*path).unreadable()) {
      io.Warning(path->string() + ": its DOS attributes (" + pc::kDosAttributeName +
                 ") cannot be read; the logon program takes it as a file without attributes");
    }
  }
}

}  // namespace

int RunVerify(const Io& io, const fs::path& directory, bool all_generations) {
  std::error_code error;
  if (!fs::is_directory(directory, error)) {
    throw AdminError(kExitUsage, directory.string() + ": no such directory");
  }
  WarnAboutDataFiles(io, directory);
  WarnOfUnreadableAttributes(io, directory);
  const Log hidden = LoadLog(directory, kHiddenLog, all_generations);
  const Log plain = LoadLog(directory, kPlainLog, all_generations);
  if (!hidden.present && !plain.present) {
    io.out << "0 records agree\n";
    return kExitSuccess;
  }

  const std::vector<PairedRecord> paired = PairLogRecords(plain.records, hidden.records);
  const auto agreed = static_cast<std::size_t>(
      std::count_if(paired.begin(), paired.end(),
                    [](const PairedRecord& pair) { return pair.pairing == Pairing::kAgree; }));
  io.out << agreed << (agreed == 1 ? " record agrees\n" : " records agree\n");
  bool all_agree = hidden.present && plain.present;
  for (const auto& [present, name] :
       {std::pair{hidden.present, kHiddenLog}, std::pair{plain.present, kPlainLog}}) {
    if (!present) io.out << name << " is missing from " << directory.string() << '\n';
  }
  // Every record that does not agree is named, and the comparison goes on after it.
  for (std::size_t i = 0; i < paired.size(); ++i) {
    const PairedRecord& pair = paired[i];
    if (pair.pairing == Pairing::kAgree) continue;
    all_agree = false;
    io.out << "record " << i + 1 << ' ' << Finding(pair) << '\n';
    ShowVersion(io, kPlainLog, pair.plain);
    ShowVersion(io, kHiddenLog, pair.hidden);
  }
  return all_agree ? kExitSuccess : kExitRefused;
}

}  // namespace quillbex::admin
