#include "admin/log_follow.h"

#include <fcntl.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <deque>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "admin/admin_error.h"
#include "admin/host_files.h"
#include "admin/log_lock.h"
#include "admin/log_records.h"
#include "logon/data_file_names.h"
#include "protect/ascii_case.h"

namespace quillbex::admin {

namespace fs = std::filesystem;

namespace {

using logon::data_file::kHiddenLog;
using logon::data_file::kPlainLog;

constexpr std::size_t kShownAtStart = 10;
constexpr std::string_view kLineEnd = "\r\n";

[[noreturn]] void Fail(const fs::path& path, const std::string& what, int error) {
  throw AdminError(kExitUsage, path.string() + ": " + what + ": " + std::strerror(error));
}

class Descriptor {
 public:
  explicit Descriptor(int fd = -1) : fd_(fd) {}
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  ~Descriptor() { Reset(-1); }
  void Reset(int fd) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = fd;
  }
  int Get() const { return fd_; }

 private:
  int fd_;
};

// Writes rows one at a time in the query's format.
class RowWriter {
 public:
  RowWriter(const Io& io, OutputFormat format) : io_(io), format_(format) {}
  void Write(std::vector<std::optional<std::string>> row) {
    std::ostringstream table;
    WriteTable(table, format_, Table{LogColumns(), {std::move(row)}, false});
    std::string text = table.str();
    if (format_ == OutputFormat::kCsv && header_written_) text.erase(0, text.find('\n') + 1);
    if (format_ == OutputFormat::kJson) {
      // "[\n {...}\n]\n": the object alone on its line.
      text = text.substr(3, text.size() - 6) + "\n";
    }
    header_written_ = true;
    io_.out << text << std::flush;
  }

 private:
  const Io& io_;
  OutputFormat format_;
  bool header_written_ = false;
};

// The log being followed: the file its name stands for now, and how far it has been shown.
class FollowedLog {
 public:
  FollowedLog(fs::path path, bool plain) : path_(std::move(path)), plain_(plain) {}

  // Whatever the file has gained since the last call, as records; then, when the name has
  // gone over to another file (a rotation), the same for that file from its start.
  std::vector<LogRecord> NewRecords(const Io& io) {
    std::vector<LogRecord> records;
    for (;;) {
      if (file_.Get() >= 0) Read(io, records);
      struct stat named {};
      if (::stat(path_.c_str(), &named) != 0) {
        if (errno == ENOENT) return records;  // gone for now: the next file is awaited
        Fail(path_, "cannot read", errno);
      }
      if (file_.Get() >= 0 && named.st_dev == status_.st_dev && named.st_ino == status_.st_ino) {
        return records;
      }
      const int fd = ::open(path_.c_str(), O_RDONLY | O_CLOEXEC);
      if (fd < 0) {
        if (errno == ENOENT) return records;
        Fail(path_, "cannot open", errno);
      }
      file_.Reset(fd);
      if (::fstat(fd, &status_) != 0) Fail(path_, "cannot read", errno);
      if (!S_ISREG(status_.st_mode)) Fail(path_, "cannot follow", EINVAL);
      offset_ = 0;
      pending_.clear();
    }
  }

 private:
  void Read(const Io& io, std::vector<LogRecord>& records) {
    // Under the stations' lock a record stands whole or not yet.
    WaitForLock(file_.Get(), LockKind::kShared, path_);
    struct stat now {};
    const bool ok = ::fstat(file_.Get(), &now) == 0;
    if (ok && now.st_size < offset_) {
      io.Warning(path_.string() + " was cut short: following it from its start");
      offset_ = 0;
      pending_.clear();
    }
    char buffer[64 * 1024];
    for (;;) {
      const ssize_t count = ::pread(file_.Get(), buffer, sizeof buffer, offset_);
      if (count < 0) {
        if (errno == EINTR) continue;
        const int error = errno;
        Unlock(file_.Get());
        Fail(path_, "cannot read", error);
      }
      if (count == 0) break;
      pending_.append(buffer, static_cast<std::size_t>(count));
      offset_ += count;
    }
    Unlock(file_.Get());
    // Only whole lines; the rest waits for its line end.
    const std::size_t end = pending_.rfind(kLineEnd);
    if (end == std::string::npos) return;
    const std::string lines = pending_.substr(0, end + kLineEnd.size());
    pending_.erase(0, end + kLineEnd.size());
    for (LogRecord& record : plain_ ? PlainLogRecords(lines) : HiddenLogRecords(lines)) {
      records.push_back(std::move(record));
    }
  }

  fs::path path_;
  bool plain_;
  Descriptor file_;
  struct stat status_ {};
  off_t offset_ = 0;
  std::string pending_;
};

}  // namespace

int RunFollow(const Io& io, const fs::path& source, const LogQuery& query) {
  fs::path path;
  bool plain = query.plain;
  std::error_code error;
  if (fs::is_directory(source, error)) {
    const std::string_view name = plain ? kPlainLog : kHiddenLog;
    path = FindDosName(source, name).value_or(source / name);
  } else {
    path = ResolveDosFile(source);
    if (!fs::exists(path, error)) throw AdminError(kExitUsage, path.string() + ": no such file");
    if (protect::AsciiUpper(path.filename().string()).starts_with(kPlainLog)) plain = true;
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

  FollowedLog log(path, plain);
  RowWriter writer(io, query.format);
  bool any_cut = false;
  const auto show = [&](const LogRecord& record,
                        std::deque<std::vector<std::optional<std::string>>>* keep) {
    bool whole = true;
    auto row = LogRow(record, query, whole);
    if (!whole && !any_cut) {
      any_cut = true;
      io.Warning(path.string() + " holds records that are not whole (shown marked as cut)");
    }
    if (!row) return;
    if (keep) {
      keep->push_back(std::move(*row));
      if (keep->size() > query.limit.value_or(kShownAtStart)) keep->pop_front();
    } else {
      writer.Write(std::move(*row));
    }
  };
  {
    std::deque<std::vector<std::optional<std::string>>> newest;
    for (const LogRecord& record : log.NewRecords(io)) show(record, &newest);
    for (auto& row : newest) writer.Write(std::move(row));
    io.out << std::flush;
  }
  alignas(inotify_event) char events[16 * 1024];
  for (;;) {
    // Blocks until the directory changes: any change may be the log's.
    const ssize_t count = ::read(watch.Get(), events, sizeof events);
    if (count < 0) {
      if (errno == EINTR) continue;
      Fail(directory, "cannot watch", errno);
    }
    for (const LogRecord& record : log.NewRecords(io)) show(record, nullptr);
    if (!io.out) throw AdminError(kExitUsage, "cannot write to standard output");
  }
}

}  // namespace quillbex::admin
