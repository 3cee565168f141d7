#include "admin/host_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>
#include <vector>

#include "admin/admin_error.h"
#include "pc/host_attributes.h"

namespace quillbex::admin {

namespace fs = std::filesystem;

namespace {

[[noreturn]] void Fail(const fs::path& path, const std::string& what, int error) {
  throw AdminError(kExitUsage, path.string() + ": " + what + ": " + std::strerror(error));
}

class Descriptor {
 public:
  explicit Descriptor(int fd) : fd_(fd) {}
  ~Descriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  int Get() const { return fd_; }
  int Release() { return std::exchange(fd_, -1); }

 private:
  int fd_;
};

void WriteAll(int fd, std::string_view data, const fs::path& path) {
  while (!data.empty()) {
    const ssize_t written = ::write(fd, data.data(), data.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      Fail(path, "cannot write", errno);
    }
    data.remove_prefix(static_cast<std::size_t>(written));
  }
}

std::string UpperAscii(std::string_view text) {
  std::string upper(text);
  for (char& c : upper) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return upper;
}

}  // namespace

std::optional<std::string> ReadFileIfExists(const fs::path& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    if (errno == ENOENT) return std::nullopt;
    Fail(path, "cannot open", errno);
  }
  Descriptor file(fd);
  struct stat status {};
  if (::fstat(file.Get(), &status) != 0) Fail(path, "cannot read", errno);
  if (S_ISDIR(status.st_mode)) Fail(path, "cannot read", EISDIR);
  std::string data;
  char buffer[8192];
  for (;;) {
    const ssize_t count = ::read(file.Get(), buffer, sizeof buffer);
    if (count < 0) {
      if (errno == EINTR) continue;
      Fail(path, "cannot read", errno);
    }
    if (count == 0) break;
    data.append(buffer, static_cast<std::size_t>(count));
  }
  return data;
}

std::string ReadExistingFile(const fs::path& path) {
  auto data = ReadFileIfExists(path);
  if (!data) throw AdminError(kExitUsage, path.string() + ": no such file");
  return std::move(*data);
}

void ReplaceFile(const fs::path& path, std::string_view data, const Replacement& replacement) {
  const fs::path directory = path.has_parent_path() ? path.parent_path() : fs::path(".");
  std::string hidden_name = path.filename().string();
  hidden_name.insert(0, 1, '.');
  hidden_name += ".XXXXXX";
  const std::string name = (directory / hidden_name).string();
  std::vector<char> pattern(name.begin(), name.end());
  pattern.push_back('\0');
  Descriptor file(::mkostemp(pattern.data(), O_CLOEXEC));
  if (file.Get() < 0) Fail(path, "cannot create a new file beside it", errno);
  const fs::path temporary(pattern.data());
  try {
    // The old file's owner keeps it: a list edited by root must stay readable by the account
    // the logon program runs as. Without the right to give it away, the new file is ours.
    struct stat old {};
    if (::stat(path.c_str(), &old) == 0) {
      if (::fchown(file.Get(), old.st_uid, old.st_gid) != 0 && errno != EPERM) {
        Fail(path, "cannot keep its owner", errno);
      }
    }
    if (::fchmod(file.Get(), replacement.mode) != 0) Fail(path, "cannot set its mode", errno);
    WriteAll(file.Get(), data, path);
    if (::fsync(file.Get()) != 0) Fail(path, "cannot sync", errno);
    if (replacement.dos_attributes) {
      if (const std::error_code error =
              pc::WriteHostAttributes(temporary, *replacement.dos_attributes)) {
        Fail(path, "cannot store its DOS attributes", error.value());
      }
    }
    if (::close(file.Release()) != 0) Fail(path, "cannot write", errno);
    if (::rename(temporary.c_str(), path.c_str()) != 0) Fail(path, "cannot replace", errno);
  } catch (...) {
    ::unlink(temporary.c_str());
    throw;
  }
  Descriptor parent(::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (parent.Get() >= 0) ::fsync(parent.Get());  // the rename itself reaches the disk
}

mode_t ModeToKeep(const fs::path& path) {
  struct stat status {};
  if (::stat(path.c_str(), &status) == 0) return status.st_mode & 07777;
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return 0666 & ~mask;
}

fs::path ResolveDosFile(const fs::path& path) {
  std::error_code error;
  if (fs::is_symlink(path, error)) {
    fs::path target = fs::canonical(path, error);
    if (!error) return target;
  }
  if (fs::exists(path, error)) return path;
  const fs::path directory = path.has_parent_path() ? path.parent_path() : fs::path(".");
  if (!fs::is_directory(directory, error)) return path;
  return FindDosName(directory, path.filename().string()).value_or(path);
}

std::optional<fs::path> FindDosName(const fs::path& directory, std::string_view dos_name) {
  const std::string wanted = UpperAscii(dos_name);
  std::optional<fs::path> found;
  std::error_code error;
  fs::directory_iterator entries(directory, error);
  if (error) Fail(directory, "cannot read the directory", error.value());
  for (const fs::directory_entry& entry : entries) {
    if (UpperAscii(entry.path().filename().string()) != wanted) continue;
    if (found) {
      throw AdminError(kExitUsage, directory.string() + ": both " + found->filename().string() +
                                       " and " + entry.path().filename().string() + " stand for " +
                                       std::string(dos_name));
    }
    found = entry.path();
  }
  return found;
}

}  // namespace quillbex::admin
