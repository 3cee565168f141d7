/*
 * Looks at the access list and the pass-name file of a directory and prints a warning for each
 * troubling state, returning nothing to the caller. Each file goes through lstat, stat and a trial
 * open in that order, so a link itself, its target and the actual right to read are judged
 * separately.
 */
#include "admin/data_file_checks.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

#include "admin/host_files.h"
#include "logon/data_file_names.h"

namespace quillbex::admin {

namespace fs = std::filesystem;

namespace {

// The group counts as others: mode 0640 has the bit 0040 and is warned about.
constexpr mode_t kOthersRead = S_IRGRP | S_IROTH;
constexpr mode_t kOthersWrite = S_IWGRP | S_IWOTH;

std::string ModeText(mode_t mode) {
  // The mask drops the file type, so 0100644 becomes "0644"; four digits and the end zero fit the
  // buffer.
  char text[8];
  std::snprintf(text, sizeof text, "%04o", static_cast<unsigned>(mode & 07777));
  return text;
}

// Whether this account can open the file for reading, as the logon program would; the reason
// when it cannot. A pipe is opened without waiting for a writer.
std::string OpenFailure(const fs::path& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  // An empty result stands for success.
  if (fd < 0) return std::strerror(errno);
  ::close(fd);
  return {};
}

void CheckDataFile(const Io& io, const fs::path& path) {
  const std::string name = path.string();
  struct stat entry {};
  // lstat does not follow links, so a dangling link passes this point and is reported below.
  if (::lstat(path.c_str(), &entry) != 0) return;
  if (S_ISLNK(entry.st_mode)) {
    io.Warning(name +
               " is a symbolic link: the logon program follows it only to a file on its own "
               "drive, and whoever can change the link chooses the file");
  }
  struct stat file {};
  if (::stat(path.c_str(), &file) != 0) {
    io.Warning(name + " cannot be read by this account (" + std::strerror(errno) +
               "): the logon program ends in its error report");
    return;
  }
  if (!S_ISREG(file.st_mode)) {
    io.Warning(name + " is not a plain file: the logon program ends in its error report");
    return;
  }
  // No return here: a file closed to this account may still be open to others.
  if (const std::string failure = OpenFailure(path); !failure.empty()) {
    io.Warning(name + " cannot be read by this account (" + failure +
               "): the logon program run as this account ends in its error report");
  }
  if (file.st_mode & kOthersRead) {
    io.Warning(name + " can be read by other accounts (mode " + ModeText(file.st_mode) +
               "): its protected form hides nothing from them");
  }
  if (file.st_mode & kOthersWrite) {
    io.Warning(name + " can be changed by other accounts (mode " + ModeText(file.st_mode) + ")");
  }
}

}  // namespace

void WarnAboutDataFiles(const Io& io, const fs::path& directory) {
  // Two names differing only in case make FindDosName throw, which ends the checks.
  const std::optional<fs::path> access_list = FindDosName(directory, logon::data_file::kAccessList);
  if (!access_list) {
    io.Warning(directory.string() + " holds no ACC.ESS: every name is admitted");
  } else {
    CheckDataFile(io, *access_list);
  }
  if (const std::optional<fs::path> pass_names =
          FindDosName(directory, logon::data_file::kPassNames)) {
    CheckDataFile(io, *pass_names);
  }
}

}  // namespace quillbex::admin
