#include "admin/log_follow.h"

#include <fcntl.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <deque>
#include <filesystem>
#include <sstream>
#include <utility>

#include "admin/admin_error.h"
#include "admin/data_directory.h"
#include "admin/descriptor.h"
#include "admin/gzip_file.h"
#include "admin/host_files.h"
#include "admin/log_file.h"
#include "admin/log_lock.h"
#include "admin/log_reader.h"
#include "logon/data_file_names.h"

namespace quillbex::admin {

namespace fs = std::filesystem;

namespace {

[[noreturn]] void Fail(const fs::path& path, const std::string& what, int error) {
  throw AdminError(kExitUsage, path.string() + ": " + what + ": " + std::strerror(error));
}

// The log being followed: the file its name stands for now, and how far it has been read.
class FollowedLog {
 public:
  FollowedLog(fs::path path, std::optional<LogForm> form)
      : path_(std::move(path)), forced_form_(form), form_(form) {}
  const fs::path& path() const { return path_; }

  // Calls `each` for every record the file has gained since the last call; then, when the
  // name has gone over to another file (a rotation), the same for that file from its start.
  void NewRecords(const Io& io, const std::function<void(const LogRecord&)>& each) {
    for (;;) {
      if (file_.Get() >= 0) Read(io, each);
      struct stat named {};
      if (::stat(path_.c_str(), &named) != 0) {
        if (errno == ENOENT) return;  // gone for now: the next file is waited for
        Fail(path_, "cannot read", errno);
      }
      if (file_.Get() >= 0 && named.st_dev == status_.st_dev && named.st_ino == status_.st_ino) {
        return;
      }
      Descriptor opened(::open(path_.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
      if (opened.Get() < 0) {
        if (errno == ENOENT) return;
        Fail(path_, "cannot open", errno);
      }
      if (::fstat(opened.Get(), &status_) != 0) Fail(path_, "cannot read", errno);
      if (!S_ISREG(status_.st_mode)) {
        throw AdminError(kExitUsage, path_.string() + ": not a regular file");
      }
      file_ = std::move(opened);
      offset_ = 0;
      form_ = forced_form_;
    }
  }

 private:
  void Read(const Io& io, const std::function<void(const LogRecord&)>& each) {
    // The length under the stations' lock: a record being written is whole or not there yet,
    // and what stands before that length stays as it is.
    WaitForLock(file_.Get(), LockKind::kShared, path_);
    struct stat now {};
    const int status = ::fstat(file_.Get(), &now);
    const int error = errno;
    Unlock(file_.Get());
    if (status != 0) Fail(path_, "cannot read", error);
    const auto size = static_cast<uint64_t>(now.st_size);
    if (size < offset_) {
      io.Warning(path_.string() + " was cut short: following it from its start");
      offset_ = 0;
    }
    if (size == offset_) return;
    if (!form_) form_ = FormOfStart();
    if (!form_) return;  // too little of it yet to tell
    LogFile log;
    log.name = path_.string();
    log.fd = Descriptor(::dup(file_.Get()));
    if (log.fd.Get() < 0) Fail(path_, "cannot read", errno);
    log.size = size;
    log.form = *form_;
    log.data_end = LogDataEnd(file_.Get(), log.name, size, *form_);
    RecordsOldestFirst records(log, offset_, log.data_end);
    LogRecord record;
    while (records.Next(record)) {
      // A last line without its line end is still being cut short or mended: it waits.
      const RecordLine& last = record.accessed ? *record.accessed : *record.name;
      if (record.end == log.data_end && !last.ended) break;
      offset_ = record.end;
      each(record);
    }
  }

  std::optional<LogForm> FormOfStart() const {
    char start[4096];
    const ssize_t count = ::pread(file_.Get(), start, sizeof start, 0);
    if (count < 0) Fail(path_, "cannot read", errno);
    const std::string_view bytes(start, static_cast<std::size_t>(count));
    if (IsGzipData(bytes)) {
      throw AdminError(kExitUsage, path_.string() +
                                       " is compressed, so it does not grow: log reads it "
                                       "without --follow");
    }
    const auto form = RecogniseLogForm(bytes);
    // A whole first line that reads as neither form: told, rather than guessed.
    if (!form && bytes.find("\r\n") != std::string_view::npos) {
      throw AdminError(kExitUsage, path_.string() +
                                       ": its lines are in neither log's form (give --plain "
                                       "or --protected)");
    }
    return form;
  }

  fs::path path_;
  std::optional<LogForm> forced_form_;
  std::optional<LogForm> form_;
  Descriptor file_;
  struct stat status_ {};
  uint64_t offset_ = 0;
};

// The file `source` names: a data directory's log (in `form`), or the log file itself.
fs::path FollowedPath(const std::string& source, SourceForm form) {
  std::error_code error;
  if (fs::is_directory(source, error)) {
    const DataDirectory directory = OpenDataDirectory(source);
    const bool plain = form == SourceForm::kPlain;
    const auto& found = plain ? directory.plain_log : directory.hidden_log;
    return found.value_or(fs::path(source) /
                          (plain ? logon::data_file::kPlainLog : logon::data_file::kHiddenLog));
  }
  const fs::path path = ResolveDosFile(source);
  if (!fs::exists(path, error)) throw AdminError(kExitUsage, path.string() + ": no such file");
  return path;
}

}  // namespace

void FollowLog(const Io& io, const std::string& source, SourceForm form, std::size_t initial,
               const RecordTest& selected, const RecordShow& show) {
  const fs::path path = FollowedPath(source, form);
  std::optional<LogForm> log_form;
  std::error_code error;
  if (form == SourceForm::kPlain) log_form = LogForm::kPlain;
  if (form == SourceForm::kProtected ||
      (form == SourceForm::kRecognised && fs::is_directory(source, error))) {
    log_form = LogForm::kProtected;
  }
  const fs::path directory = path.has_parent_path() ? path.parent_path() : fs::path(".");

  // Watched before the first read, so that nothing appended in between goes unseen.
  Descriptor watch(::inotify_init1(IN_CLOEXEC));
  if (watch.Get() < 0) Fail(directory, "cannot watch", errno);
  if (::inotify_add_watch(watch.Get(), directory.c_str(),
                          IN_MODIFY | IN_CLOSE_WRITE | IN_CREATE | IN_MOVED_TO | IN_MOVED_FROM |
                              IN_DELETE | IN_ATTRIB) < 0) {
    Fail(directory, "cannot watch", errno);
  }

  FollowedLog log(path, log_form);
  const std::string name = path.string();
  // The newest records first, kept as few as are shown.
  std::deque<ShownRecord> newest;
  log.NewRecords(io, [&](const LogRecord& record) {
    ShownRecord shown = ShowRecord(record);
    if (!selected(shown)) return;
    newest.push_back(std::move(shown));
    if (newest.size() > initial) newest.pop_front();
  });
  for (const ShownRecord& record : newest) show(record, name);
  io.out << std::flush;

  alignas(inotify_event) char events[16 * 1024];
  for (;;) {
    // Waits until the directory changes: any change may be the log's.
    if (::read(watch.Get(), events, sizeof events) < 0) {
      if (errno == EINTR) continue;
      Fail(directory, "cannot watch", errno);
    }
    log.NewRecords(io, [&](const LogRecord& record) {
      const ShownRecord shown = ShowRecord(record);
      if (selected(shown)) show(shown, name);
    });
    io.out << std::flush;
    if (!io.out) throw AdminError(kExitUsage, "cannot write to standard output");
  }
}

void FollowedWriter::Add(std::vector<std::optional<std::string>> row) {
  std::ostringstream table;
  WriteTable(table, format_, Table{columns_, {std::move(row)}, false});
  std::string text = table.str();
  if (format_ == OutputFormat::kCsv && header_written_) text.erase(0, text.find('\n') + 1);
  // "[\n {...}\n]\n": the object alone on its line.
  if (format_ == OutputFormat::kJson) text = text.substr(3, text.size() - 6) + "\n";
  header_written_ = true;
  out_ << text;
}

}  // namespace quillbex::admin
