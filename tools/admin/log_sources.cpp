#include "admin/log_sources.h"

#include <sys/stat.h>

#include "admin/admin_error.h"
#include "admin/data_directory.h"
#include "admin/host_files.h"
#include "admin/input_file.h"
#include "logon/data_file_names.h"

namespace quillbex::admin {

namespace fs = std::filesystem;

namespace {

std::optional<LogForm> ForcedForm(SourceForm form) {
  switch (form) {
    case SourceForm::kPlain:
      return LogForm::kPlain;
    case SourceForm::kProtected:
      return LogForm::kProtected;
    case SourceForm::kRecognised:
      return std::nullopt;
  }
  return std::nullopt;
}

bool IsDirectory(const fs::path& path) {
  struct stat status {};
  return ::stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

}  // namespace

OpenedSources OpenLogSources(const Io& io, const std::vector<std::string>& sources,
                             SourceForm form) {
  OpenedSources opened;
  for (const std::string& source : sources) {
    if (source == kStandardInputName) {
      opened.logs.push_back(OpenLogFile(source, ForcedForm(form)));
    } else if (IsDirectory(source)) {
      const DataDirectory directory = OpenDataDirectory(source);
      const bool plain = form == SourceForm::kPlain;
      const std::string_view wanted_name =
          plain ? logon::data_file::kPlainLog : logon::data_file::kHiddenLog;
      const std::string_view other_name =
          plain ? logon::data_file::kHiddenLog : logon::data_file::kPlainLog;
      const auto& wanted = plain ? directory.plain_log : directory.hidden_log;
      const auto& other = plain ? directory.hidden_log : directory.plain_log;
      if (wanted) {
        opened.logs.push_back(OpenLogFile(*wanted, plain ? LogForm::kPlain : LogForm::kProtected));
      } else if (other) {
        throw AdminError(kExitUsage, (fs::path(source) / wanted_name).string() +
                                         ": no such file, though " + other->string() +
                                         " is there (verify " + source + " compares the logs; " +
                                         (plain ? "without --plain" : "--plain") + " reads " +
                                         std::string(other_name) + ")");
      } else {
        io.Message("no logon recorded yet: there is no " +
                   (fs::path(source) / wanted_name).string());
        opened.some_not_recorded_yet = true;
      }
    } else {
      const fs::path file = ResolveDosFile(source);
      RefuseToShowPassNames(file);
      opened.logs.push_back(OpenLogFile(file, ForcedForm(form)));
    }
  }
  for (const LogFile& log : opened.logs) {
    if (!log.damage.empty()) io.Warning(log.name + ": " + log.damage);
  }
  return opened;
}

bool LogDamage(const std::vector<LogFile>& logs) {
  for (const LogFile& log : logs) {
    if (!log.damage.empty()) return true;
  }
  return false;
}

MergedNewestFirst::MergedNewestFirst(const std::vector<LogFile>& logs) {
  heads_.resize(logs.size());
  for (std::size_t i = 0; i < logs.size(); ++i) {
    heads_[i].records = std::make_unique<RecordsNewestFirst>(logs[i]);
    Advance(i);
  }
}

void MergedNewestFirst::Advance(std::size_t source) {
  Head& head = heads_[source];
  if (!head.next) head.next.emplace();
  SourcedRecord& next = *head.next;
  next.source = source;
  if (!head.records->Next(next.record)) {
    head.next.reset();
    return;
  }
  next.shown = ShowRecord(next.record);
  if (next.shown.stamp) head.order = MomentOf(*next.shown.stamp);
}

const SourcedRecord* MergedNewestFirst::Next() {
  if (given_) Advance(*std::exchange(given_, std::nullopt));
  std::optional<std::size_t> best;
  for (std::size_t i = 0; i < heads_.size(); ++i) {
    if (!heads_[i].next) continue;
    if (!best) {
      best = i;
      continue;
    }
    const auto& order = heads_[i].order;
    const auto& best_order = heads_[*best].order;
    // No moment yet: before every record that has one.
    if (best_order && (!order || *order > *best_order)) best = i;
  }
  if (!best) return nullptr;
  given_ = best;
  return &*heads_[*best].next;
}

bool MergedNewestFirst::Next(SourcedRecord& record) {
  const SourcedRecord* next = Next();
  if (next == nullptr) return false;
  record = *next;
  return true;
}

}  // namespace quillbex::admin
