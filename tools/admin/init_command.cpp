#include "admin/init_command.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "admin/access_command.h"
#include "admin/admin_error.h"
#include "admin/host_files.h"
#include "logon/data_file_names.h"
#include "logon/settings_block.h"

namespace quillbex::admin {
namespace {

namespace block = logon::settings_block;

[[noreturn]] void Fail(const std::filesystem::path& path, const std::string& what, int error) {
  throw AdminError(kExitUsage,
                   "init: cannot " + what + " " + path.string() + ": " + std::strerror(error));
}

// Makes the directory when there is no entry of that name; one that exists must be a
// directory (a symbolic link to one is taken, as the logon program's drive would take it).
// Returns whether it was made.
bool MakeDirectory(const std::filesystem::path& directory) {
  struct stat status {};
  if (::stat(directory.c_str(), &status) == 0) {
    if (!S_ISDIR(status.st_mode)) {
      throw AdminError(kExitUsage, "init: " + directory.string() + " is not a directory");
    }
    return false;
  }
  if (errno != ENOENT) Fail(directory, "look at", errno);
  std::error_code error;
  std::filesystem::create_directories(directory, error);
  if (error) Fail(directory, "make the directory", error.value());
  return true;
}

// The program file with the default settings, made only where there is none: the exclusive
// create leaves a program file that appears meanwhile as it is.
bool MakeProgramFile(const std::filesystem::path& drive) {
  if (FindDosName(drive, logon::data_file::kProgramFile)) return false;
  const std::filesystem::path file = drive / logon::data_file::kProgramFile;
  std::string image(block::kProgramFileSize, '\0');
  block::Write(image, block::kDefaults);
  const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  if (fd < 0) {
    if (errno == EEXIST) return false;
    Fail(file, "make", errno);
  }
  const ssize_t written = ::write(fd, image.data(), image.size());
  const int write_error = errno;
  const bool synced = ::fsync(fd) == 0;
  const int sync_error = errno;
  ::close(fd);
  if (written != static_cast<ssize_t>(image.size()) || !synced) {
    ::unlink(file.c_str());
    Fail(file, "write", written < 0 ? write_error : (synced ? ENOSPC : sync_error));
  }
  return true;
}

}  // namespace

int RunInit(const Io& io, const std::filesystem::path& drive,
            const std::vector<std::string>& keys) {
  if (!AllNameKeysGood(io, keys, "init: ")) {
    io.Message("init: nothing was made");
    return kExitRefused;
  }

  if (MakeDirectory(drive)) io.out << "made the drive " << drive.string() << '\n';
  if (MakeProgramFile(drive)) {
    char earliest[16];
    std::snprintf(earliest, sizeof earliest, "%02d-%02d-%04d", block::kDefaults.min_month,
                  block::kDefaults.min_day, block::kDefaults.min_year);
    io.out << "made the program file " << (drive / logon::data_file::kProgramFile).string()
           << " (names up to " << int{block::kDefaults.max_first_length} << " and "
           << int{block::kDefaults.max_last_length} << " letters, earliest date " << earliest
           << ")\n";
  }
  const std::filesystem::path data_directory =
      FindDosName(drive, logon::data_file::kDefaultDataDirectory)
          .value_or(drive / logon::data_file::kDefaultDataDirectory);
  if (MakeDirectory(data_directory)) {
    io.out << "made the data directory " << data_directory.string() << '\n';
  }
  if (keys.empty()) return kExitSuccess;
  const std::filesystem::path access_list =
      ResolveDosFile(data_directory / logon::data_file::kAccessList);
  RefuseToWriteThroughLink(access_list);
  const int status = RunAccessAdd(io, access_list, keys);
  if (status == kExitSuccess) io.out << "the access list is " << access_list.string() << '\n';
  return status;
}

namespace {

struct InitArguments {
  std::string drive;
  std::vector<std::string> keys;
};

}  // namespace

void AddInitCommand(CommandTable& table) {
  auto args = std::make_shared<InitArguments>();
  auto* init = AddCommand(
      table.App(), "init", "Lay out a drive for the logon program",
      "Makes the host directory DIR when missing and lays it out as drive C: of the logon "
      "program: the program file QUILLBEX.EXE with the default settings (names up to 15 and 20 "
      "letters, earliest date 01-01-2025), the data directory LOGDATA and, with NAMES, the "
      "access list LOGDATA/ACC.ESS holding them (\"First Last\", as access add takes them). "
      "What is there already is kept: an existing program file or data directory is left as it "
      "is, and a name already listed is not added again.",
      "  quillbex-admin init \"$HOME/logon-drive\" \"John Smith\" \"Mary Jones\"\n"
      "  quillbex --drive C=\"$HOME/logon-drive\"");
  init->add_option("DIR", args->drive, "The host directory to lay out as drive C:")->required();
  init->add_option("NAMES", args->keys, "Name keys for the access list, such as \"John Smith\"");
  table.Add(init, [args](const Io& io) { return RunInit(io, args->drive, args->keys); });
}

}  // namespace quillbex::admin
