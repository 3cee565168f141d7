#include "admin/input_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "admin/admin_error.h"

namespace quillbex::admin {

namespace fs = std::filesystem;

void FailOnFile(const std::string& name, std::string_view what, int error) {
  throw AdminError(kExitUsage, name + ": " + std::string(what) + ": " + std::strerror(error));
}

InputFile InputFile::Open(const fs::path& path) {
  if (path == kStandardInputName) {
    const int fd = ::fcntl(STDIN_FILENO, F_DUPFD_CLOEXEC, 0);
    if (fd < 0) FailOnFile("standard input", "cannot read", errno);
    Descriptor input(fd);
    struct stat status {};
    if (::fstat(input.Get(), &status) != 0) FailOnFile("standard input", "cannot read", errno);
    if (S_ISDIR(status.st_mode)) FailOnFile("standard input", "cannot read", EISDIR);
    const bool regular = S_ISREG(status.st_mode);
    return InputFile(std::move(input), "standard input", true, regular,
                     regular ? static_cast<uint64_t>(status.st_size) : 0);
  }
  return *OpenRegular(path, true);
}

std::optional<InputFile> InputFile::OpenIfExists(const fs::path& path) {
  if (path == kStandardInputName) return Open(path);
  return OpenRegular(path, false);
}

std::optional<InputFile> InputFile::OpenRegular(const fs::path& path, bool missing_is_error) {
  const std::string name = path.string();
  // Without O_NONBLOCK, opening a FIFO waits for a writer that may never come.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) {
    if (errno == ENOENT && !missing_is_error) return std::nullopt;
    FailOnFile(name, "cannot open", errno);
  }
  Descriptor file(fd);
  struct stat status {};
  if (::fstat(file.Get(), &status) != 0) FailOnFile(name, "cannot read", errno);
  if (S_ISDIR(status.st_mode)) FailOnFile(name, "cannot read", EISDIR);
  if (!S_ISREG(status.st_mode)) {
    throw AdminError(kExitUsage, name + ": not a regular file (" +
                                     (S_ISFIFO(status.st_mode)   ? "a FIFO"
                                      : S_ISCHR(status.st_mode)  ? "a character device"
                                      : S_ISBLK(status.st_mode)  ? "a block device"
                                      : S_ISSOCK(status.st_mode) ? "a socket"
                                                                 : "a special file") +
                                     "): the tool reads only regular files");
  }
  const int flags = ::fcntl(file.Get(), F_GETFL);
  if (flags < 0 || ::fcntl(file.Get(), F_SETFL, flags & ~O_NONBLOCK) != 0) {
    FailOnFile(name, "cannot read", errno);
  }
  return InputFile(std::move(file), name, false, true, static_cast<uint64_t>(status.st_size));
}

std::string InputFile::ReadPrefix(std::size_t count) const {
  std::string data;
  char buffer[16384];
  while (data.size() < count) {
    const std::size_t wanted = std::min(sizeof buffer, count - data.size());
    const ssize_t got = ::read(fd_.Get(), buffer, wanted);
    if (got < 0) {
      if (errno == EINTR) continue;
      FailOnFile(name_, "cannot read", errno);
    }
    if (got == 0) break;
    data.append(buffer, static_cast<std::size_t>(got));
  }
  return data;
}

std::string InputFile::ReadAtMost(std::size_t limit, std::string_view what) const {
  std::string data = ReadPrefix(limit + 1);
  if (data.size() > limit) {
    throw AdminError(kExitUsage, name_ + ": holds more than " + std::to_string(limit) +
                                     " bytes, more than " + std::string(what) +
                                     " can hold; nothing is read from it");
  }
  return data;
}

}  // namespace quillbex::admin
