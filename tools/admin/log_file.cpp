#include "admin/log_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <thread>
#include <tuple>
#include <vector>

#include "admin/admin_error.h"
#include "admin/host_files.h"
#include "admin/input_file.h"
#include "admin/log_stamp.h"
#include "logon/data_file_names.h"
#include "protect/protected_line.h"

namespace quillbex::admin {

namespace fs = std::filesystem;

namespace {

// A logon holds its locks for the few writes of its record; one held longer is reported.
constexpr auto kLockWait = std::chrono::seconds(10);
constexpr std::size_t kRecognitionBytes = 64 * 1024;
constexpr std::size_t kRecognitionLines = 16;
constexpr std::size_t kCopyChunk = 64 * 1024;

void SetLock(int fd, const std::string& name, short type) {
  struct flock whole {};
  whole.l_type = type;
  whole.l_whence = SEEK_SET;  // from byte 0, length 0: every byte, as the recorder locks it
  const auto give_up = std::chrono::steady_clock::now() + kLockWait;
  std::chrono::milliseconds pause{1};
  while (::fcntl(fd, F_SETLK, &whole) != 0) {
    if (errno == EINTR) continue;
    if (errno != EACCES && errno != EAGAIN) FailOnFile(name, "cannot take a shared lock", errno);
    if (std::chrono::steady_clock::now() >= give_up) {
      throw AdminError(kExitUsage, name + ": a logon has held its record lock for " +
                                       std::to_string(kLockWait.count()) +
                                       " seconds; try again later");
    }
    std::this_thread::sleep_for(pause);
    pause = std::min(pause * 2, std::chrono::milliseconds{50});
  }
}

uint64_t CurrentSize(int fd, const std::string& name) {
  struct stat status {};
  if (::fstat(fd, &status) != 0) FailOnFile(name, "cannot read", errno);
  return static_cast<uint64_t>(status.st_size);
}

// The lengths of the files, taken while all are locked (in the recorder's order).
std::vector<uint64_t> LockedSizes(const std::vector<const InputFile*>& files) {
  std::vector<uint64_t> sizes;
  std::size_t locked = 0;
  try {
    for (const InputFile* file : files) {
      SetLock(file->Fd(), file->Name(), F_RDLCK);
      ++locked;
    }
    for (const InputFile* file : files) sizes.push_back(CurrentSize(file->Fd(), file->Name()));
  } catch (...) {
    for (std::size_t i = 0; i < locked; ++i) SetLock(files[i]->Fd(), files[i]->Name(), F_UNLCK);
    throw;
  }
  for (std::size_t i = locked; i > 0; --i)
    SetLock(files[i - 1]->Fd(), files[i - 1]->Name(), F_UNLCK);
  return sizes;
}

void WriteAll(int fd, const char* data, std::size_t size) {
  while (size > 0) {
    const ssize_t written = ::write(fd, data, size);
    if (written < 0) {
      if (errno == EINTR) continue;
      FailOnFile("a temporary copy", "cannot write", errno);
    }
    data += written;
    size -= static_cast<std::size_t>(written);
  }
}

// A temporary file that no other process can see, removed when closed.
Descriptor TemporaryFile() {
  std::error_code error;
  fs::path directory = fs::temp_directory_path(error);
  if (error) directory = "/tmp";
  const int nameless = ::open(directory.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
  if (nameless >= 0) return Descriptor(nameless);
  std::string name = (directory / "quillbex-admin-XXXXXX").string();
  const int named = ::mkostemp(name.data(), O_CLOEXEC);
  if (named < 0) FailOnFile(directory.string(), "cannot make a temporary copy", errno);
  ::unlink(name.c_str());
  return Descriptor(named);
}

// The rest of standard input, copied.
Descriptor CopyInput(const InputFile& input) {
  Descriptor copy = TemporaryFile();
  std::vector<char> buffer(kCopyChunk);
  for (;;) {
    const ssize_t got = ::read(input.Fd(), buffer.data(), buffer.size());
    if (got < 0) {
      if (errno == EINTR) continue;
      FailOnFile(input.Name(), "cannot read", errno);
    }
    if (got == 0) break;
    WriteAll(copy.Get(), buffer.data(), static_cast<std::size_t>(got));
  }
  return copy;
}

bool IsGzip(int fd, const std::string& name) {
  std::string magic;
  ReadAt(fd, name, 0, 2, magic);
  return magic == "\x1f\x8b";
}

// The decompressed bytes of the gzip data in `fd`; `damage` says where they end early.
Descriptor Decompress(int fd, const std::string& name, std::string& damage) {
  Descriptor copy = TemporaryFile();
  const int own = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
  if (own < 0) FailOnFile(name, "cannot read", errno);
  if (::lseek(own, 0, SEEK_SET) != 0) {
    ::close(own);
    FailOnFile(name, "cannot read", errno);
  }
  gzFile compressed = ::gzdopen(own, "rb");
  if (compressed == nullptr) {
    ::close(own);
    throw AdminError(kExitUsage, name + ": cannot read its compressed data");
  }
  std::vector<char> buffer(kCopyChunk);
  uint64_t total = 0;
  for (;;) {
    const int got = ::gzread(compressed, buffer.data(), static_cast<unsigned>(buffer.size()));
    if (got <= 0) break;
    WriteAll(copy.Get(), buffer.data(), static_cast<std::size_t>(got));
    total += static_cast<uint64_t>(got);
  }
  int code = Z_OK;
  const char* message = ::gzerror(compressed, &code);
  if (code != Z_OK && code != Z_STREAM_END) {
    damage = "its compressed data is cut short or corrupt (" + std::string(message) + ") after " +
             std::to_string(total) + " bytes; the records before that are read";
  }
  ::gzclose(compressed);
  return copy;
}

// "FIRST LAST", as the recorder writes a name line.
bool IsNameLine(std::string_view line) {
  const std::size_t blank = line.find(' ');
  const auto letters = [](std::string_view part) {
    return !part.empty() && std::all_of(part.begin(), part.end(), [](char c) {
      return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
    });
  };
  return blank != std::string_view::npos && letters(line.substr(0, blank)) &&
         letters(line.substr(blank + 1));
}

struct LineCounts {
  std::size_t accessed = 0;
  std::size_t names = 0;
  auto operator<=>(const LineCounts&) const = default;
};

// How many of the first lines read as accessed lines and as name lines, split by `end` and
// restored by `read`.
template <typename Read>
LineCounts RecordLines(std::string_view start, std::string_view end, Read read) {
  LineCounts counts;
  for (std::size_t i = 0; i < kRecognitionLines && !start.empty(); ++i) {
    const std::size_t at = start.find(end);
    if (at == std::string_view::npos) break;  // a line cut by the sample's end tells nothing
    if (const std::optional<std::string> text = read(start.substr(0, at))) {
      if (ParseAccessedLine(*text)) ++counts.accessed;
      if (IsNameLine(*text)) ++counts.names;
    }
    start.remove_prefix(at + end.size());
  }
  return counts;
}

void FinishLog(LogFile& log, std::optional<LogForm> form) {
  if (!form) {
    std::string start;
    ReadAt(log.fd.Get(), log.name, 0, kRecognitionBytes, start);
    form = RecogniseLogForm(start);
    if (!form && start.find_first_not_of("\r\n\x1A") == std::string::npos) {
      form = LogForm::kPlain;  // empty: no records in either form
    }
    if (!form) {
      throw AdminError(kExitUsage, log.name +
                                       ": its lines read as no log's records, neither protected "
                                       "nor plain (--protected or --plain read it as one)");
    }
  }
  log.form = *form;
  log.data_end = LogDataEnd(log.fd.Get(), log.name, log.size, log.form);
}

}  // namespace

std::optional<LogForm> RecogniseLogForm(std::string_view start) {
  std::string sample(start.substr(0, kRecognitionBytes));
  if (!sample.ends_with('\r') && !sample.ends_with('\n')) sample += "\r\n";
  const LineCounts plain = RecordLines(sample, "\r", [](std::string_view line) {
    if (!line.empty() && line.front() == '\n') line.remove_prefix(1);
    return std::optional<std::string>(line);
  });
  const LineCounts hidden =
      RecordLines(sample, "\r\n", [](std::string_view line) { return protect::RestoreLine(line); });
  // Accessed lines tell first: a name line may be of a protected line's bytes by chance.
  if (plain == hidden || (plain.accessed + plain.names + hidden.accessed + hidden.names == 0)) {
    return std::nullopt;
  }
  return plain > hidden ? LogForm::kPlain : LogForm::kProtected;
}

LogFile OpenLogFile(const fs::path& path, std::optional<LogForm> form) {
  InputFile input = InputFile::Open(path);
  LogFile log;
  log.name = input.Name();
  if (input.IsStandardInput()) {
    log.fd = CopyInput(input);
  } else {
    log.size = LockedSizes({&input})[0];
    log.fd = Descriptor(::fcntl(input.Fd(), F_DUPFD_CLOEXEC, 0));
    if (log.fd.Get() < 0) FailOnFile(log.name, "cannot read", errno);
  }
  if (IsGzip(log.fd.Get(), log.name)) {
    log.fd = Decompress(log.fd.Get(), log.name, log.damage);
    log.compressed = true;
  }
  if (input.IsStandardInput() || log.compressed) log.size = CurrentSize(log.fd.Get(), log.name);
  FinishLog(log, form);
  return log;
}

DataDirectoryLogs OpenDataDirectoryLogs(const fs::path& directory) {
  DataDirectoryLogs logs;
  const auto plain_path = FindDosName(directory, logon::data_file::kPlainLog);
  const auto hidden_path = FindDosName(directory, logon::data_file::kHiddenLog);
  logs.plain_path = plain_path.value_or(directory / logon::data_file::kPlainLog);
  logs.hidden_path = hidden_path.value_or(directory / logon::data_file::kHiddenLog);
  std::optional<InputFile> plain;
  std::optional<InputFile> hidden;
  if (plain_path) plain = InputFile::OpenIfExists(*plain_path);
  if (hidden_path) hidden = InputFile::OpenIfExists(*hidden_path);
  std::vector<const InputFile*> files;
  if (plain) files.push_back(&*plain);
  if (hidden) files.push_back(&*hidden);
  const std::vector<uint64_t> sizes = LockedSizes(files);
  std::size_t next = 0;
  for (auto [input, log, form] : {std::tuple{&plain, &logs.plain, LogForm::kPlain},
                                  std::tuple{&hidden, &logs.hidden, LogForm::kProtected}}) {
    if (!*input) continue;
    LogFile file;
    file.name = (*input)->Name();
    file.size = sizes[next++];
    file.fd = Descriptor(::fcntl((*input)->Fd(), F_DUPFD_CLOEXEC, 0));
    if (file.fd.Get() < 0) FailOnFile(file.name, "cannot read", errno);
    FinishLog(file, form);
    *log = std::move(file);
  }
  return logs;
}

}  // namespace quillbex::admin
