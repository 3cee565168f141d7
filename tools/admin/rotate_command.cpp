#include "admin/rotate_command.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "admin/admin_error.h"
#include "admin/data_directory.h"
#include "admin/descriptor.h"
#include "admin/gzip_file.h"
#include "admin/host_files.h"
#include "admin/log_generations.h"
#include "admin/log_lock.h"
#include "logon/data_file_names.h"
#include "pc/kernel/host_attributes.h"

namespace quillbex::admin {

namespace fs = std::filesystem;

namespace {

using logon::data_file::kHiddenLog;
using logon::data_file::kPlainLog;

[[noreturn]] void Fail(const fs::path& path, const std::string& what, int error) {
  throw AdminError(kExitUsage, path.string() + ": " + what + ": " + std::strerror(error));
}

// The new empty log's temporary name, between its making and its rename over the log; a run
// killed in that moment leaves it, and the next rotation removes it.
std::string TemporaryName(const std::string& log_name) {
  return "." + log_name + ".rotate-" + std::to_string(::getpid());
}

void RemoveLeftovers(const fs::path& directory, const std::string& log_name) {
  const std::string prefix = "." + log_name + ".rotate-";
  std::error_code error;
  for (const fs::directory_entry& entry : fs::directory_iterator(directory, error)) {
    const std::string name = entry.path().filename().string();
    struct stat status {};
    if (name.starts_with(prefix) && ::lstat(entry.path().c_str(), &status) == 0 &&
        S_ISREG(status.st_mode) && status.st_size == 0 && status.st_uid == ::geteuid()) {
      ::unlink(entry.path().c_str());
    }
  }
}

// One of the two logs during its rotation.
struct RotatingLog {
  fs::path path;  // as the directory spells its name
  LockedLog lock;
  bool hidden = false;     // LOG.ON
  Descriptor replacement;  // the new empty log, locked too, not yet named
};

// The new empty log for `log`: nameless until it is complete, with the old one's owner, mode
// and DOS attributes (LOG.ON always the protected ones), and locked before anyone can see it.
Descriptor MakeReplacement(const fs::path& directory, const LockedLog& log, bool hidden) {
  Descriptor file(::open(directory.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600));
  if (file.Get() < 0) {
    if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) {
      Fail(log.path(), "cannot make its new log", errno);
    }
    // No nameless files here: one under the temporary name, still empty and locked at once.
    const fs::path temporary = directory / TemporaryName(log.path().filename().string());
    file = Descriptor(::open(temporary.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600));
    if (file.Get() < 0) Fail(log.path(), "cannot make its new log", errno);
  }
  LockNewFile(file.Get(), log.path());
  const struct stat& old = log.status();
  if (::fchown(file.Get(), old.st_uid, old.st_gid) != 0 && errno != EPERM) {
    Fail(log.path(), "cannot give its new log the old one's owner", errno);
  }
  if (::fchmod(file.Get(), old.st_mode & 07777) != 0) {
    Fail(log.path(), "cannot give its new log the old one's mode", errno);
  }
  const std::optional<uint8_t> attributes = hidden
                                                ? std::optional<uint8_t>(kProtectedFileAttributes)
                                                : pc::ReadHostAttributes(log.path());
  if (attributes) {
    if (const std::error_code error = pc::WriteHostAttributes(file.Get(), *attributes)) {
      // Where the host keeps no attributes, the old log had none either.
      const bool unsupported = error.value() == ENOTSUP || error.value() == EOPNOTSUPP;
      if (!unsupported || pc::ReadHostAttributes(log.path())) {
        Fail(log.path(), "cannot store the DOS attributes of its new log", error.value());
      }
    }
  }
  return file;
}

// Removes the generations that `keep` leaves no room for and moves each other one a number
// on, oldest first, so that generation 1 is free.
void ShiftGenerations(const fs::path& directory, const std::string& log_name, int keep,
                      const struct stat& log) {
  std::vector<LogGeneration> generations;
  std::error_code error;
  for (const fs::directory_entry& entry : fs::directory_iterator(directory, error)) {
    auto generation = ParseGenerationName(entry.path().filename().string(), log_name);
    if (!generation) continue;
    generation->path = entry.path();
    generations.push_back(std::move(*generation));
  }
  if (error) Fail(directory, "cannot read the directory", error.value());
  const auto complete_copy = [&](const LogGeneration& generation) {
    return !generation.compressed &&
           std::any_of(generations.begin(), generations.end(), [&](const LogGeneration& other) {
             return other.compressed && other.number == generation.number;
           });
  };
  // A rotation killed between naming the log generation 1 and putting the new log in its
  // place leaves the log with both names: the second one goes.
  const auto the_log_itself = [&](const LogGeneration& generation) {
    struct stat status {};
    return ::lstat(generation.path.c_str(), &status) == 0 && status.st_dev == log.st_dev &&
           status.st_ino == log.st_ino;
  };
  std::vector<LogGeneration> moved;
  for (const LogGeneration& generation : generations) {
    // An uncompressed generation beside its complete compressed form was left by a
    // compression cut short.
    if (generation.number >= keep || complete_copy(generation) || the_log_itself(generation)) {
      if (::unlink(generation.path.c_str()) != 0) Fail(generation.path, "cannot remove", errno);
    } else {
      moved.push_back(generation);
    }
  }
  std::sort(moved.begin(), moved.end(),
            [](const LogGeneration& a, const LogGeneration& b) { return a.number > b.number; });
  for (const LogGeneration& generation : moved) {
    const fs::path next =
        directory / GenerationName(log_name, generation.number + 1, generation.compressed);
    if (::rename(generation.path.c_str(), next.c_str()) != 0) {
      Fail(generation.path, "cannot rename to " + next.filename().string(), errno);
    }
  }
}

// The log keeps its place as generation 1, and the new log takes its name in one step, so
// that a station finds a log by that name at every moment.
void Replace(const fs::path& directory, RotatingLog& log) {
  const std::string name = log.path.filename().string();
  const fs::path first = directory / GenerationName(name, 1, false);
  if (::link(log.path.c_str(), first.c_str()) != 0) {
    Fail(log.path, "cannot name it " + first.filename().string(), errno);
  }
  const fs::path temporary = directory / TemporaryName(name);
  struct stat named {};
  const bool has_name = ::lstat(temporary.c_str(), &named) == 0;
  if (!has_name) {
    const std::string self = "/proc/self/fd/" + std::to_string(log.replacement.Get());
    if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, temporary.c_str(), AT_SYMLINK_FOLLOW) != 0) {
      Fail(log.path, "cannot name its new log", errno);
    }
  }
  if (::rename(temporary.c_str(), log.path.c_str()) != 0) {
    const int error = errno;
    ::unlink(temporary.c_str());
    Fail(log.path, "cannot put the new log in its place", error);
  }
}

// Generation 1 of the log compressed: the compressed file gets its name only once complete,
// and then the uncompressed one goes.
void CompressFirstGeneration(const fs::path& directory, const std::string& log_name) {
  const fs::path source = directory / GenerationName(log_name, 1, false);
  const fs::path target = directory / GenerationName(log_name, 1, true);
  Descriptor in(::open(source.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW));
  if (in.Get() < 0) Fail(source, "cannot open", errno);
  struct stat status {};
  if (::fstat(in.Get(), &status) != 0) Fail(source, "cannot read", errno);
  Descriptor out(::open(directory.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600));
  const fs::path temporary = directory / ("." + target.filename().string() + ".new");
  const bool nameless = out.Get() >= 0;
  if (!nameless) {
    out = Descriptor(::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600));
    if (out.Get() < 0) Fail(target, "cannot create", errno);
  }
  try {
    if (::fchown(out.Get(), status.st_uid, status.st_gid) != 0 && errno != EPERM) {
      Fail(target, "cannot give it the log's owner", errno);
    }
    if (::fchmod(out.Get(), status.st_mode & 07777) != 0)
      Fail(target, "cannot set its mode", errno);
    CompressStream(in.Get(), out.Get(), source.string());
    if (const auto attributes = pc::ReadHostAttributes(source)) {
      pc::WriteHostAttributes(out.Get(), *attributes);
    }
    if (::fsync(out.Get()) != 0) Fail(target, "cannot sync", errno);
    if (nameless) {
      const std::string self = "/proc/self/fd/" + std::to_string(out.Get());
      if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, target.c_str(), AT_SYMLINK_FOLLOW) != 0) {
        Fail(target, "cannot create", errno);
      }
    } else if (::rename(temporary.c_str(), target.c_str()) != 0) {
      Fail(target, "cannot create", errno);
    }
  } catch (...) {
    if (!nameless) ::unlink(temporary.c_str());
    throw;
  }
  if (::unlink(source.c_str()) != 0) Fail(source, "cannot remove", errno);
}

void SyncDirectory(const fs::path& directory) {
  Descriptor handle(::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (handle.Get() < 0 || (::fsync(handle.Get()) != 0 && errno != EINVAL)) {
    Fail(directory, "rotated, but the directory cannot be synced, so the change may not last",
         errno);
  }
}

}  // namespace

int RunRotate(const Io& io, const fs::path& directory, const RotateOptions& options) {
  OpenDataDirectory(directory);  // a directory holding none of the data files is refused
  std::vector<RotatingLog> logs;
  // The stations' order: the plain log, then the hidden one.
  for (const std::string_view log_name : {kPlainLog, kHiddenLog}) {
    const auto found = FindDosName(directory, log_name);
    if (!found) continue;
    auto lock = LockedLog::Open(*found, LockKind::kExclusive);
    if (!lock) continue;  // removed meanwhile
    logs.push_back({*found, std::move(*lock), log_name == kHiddenLog, Descriptor()});
  }
  // Under the locks, so that another rotation's new log is never taken for a leftover.
  for (const RotatingLog& log : logs) RemoveLeftovers(directory, log.path.filename().string());
  if (logs.empty()) {
    io.Message("no logon recorded yet: nothing to rotate in " + directory.string());
    return kExitSuccess;
  }
  if (std::all_of(logs.begin(), logs.end(),
                  [](const RotatingLog& log) { return log.lock.status().st_size == 0; })) {
    io.Message("the logs in " + directory.string() + " are empty: nothing rotated");
    return kExitSuccess;
  }
  for (RotatingLog& log : logs) {
    log.replacement = MakeReplacement(directory, log.lock, log.hidden);
  }
  for (RotatingLog& log : logs)
    ShiftGenerations(directory, log.path.filename().string(), options.keep, log.lock.status());
  for (RotatingLog& log : logs) Replace(directory, log);
  SyncDirectory(directory);
  std::vector<std::string> names;
  for (const RotatingLog& log : logs) names.push_back(log.path.filename().string());
  logs.clear();  // the locks given back: the stations go on in the new logs

  for (const std::string& name : names) {
    if (options.compress) CompressFirstGeneration(directory, name);
    io.out << "rotated " << (directory / name).string() << " to "
           << GenerationName(name, 1, options.compress) << '\n';
  }
  if (options.compress) SyncDirectory(directory);
  return kExitSuccess;
}

void AddRotateCommand(CommandTable& table) {
  auto directory = std::make_shared<std::string>();
  auto options = std::make_shared<RotateOptions>();
  auto* rotate = AddCommand(
      table.App(), "rotate", "Rotate LOG.ON and LOGONS.LOG together",
      "Renames both logs of the data directory DIR to generation 1 (LOG.ON.1, LOGONS.LOG.1; "
      "the older generations each one number on, those beyond --keep removed) and puts empty "
      "logs in their place, the new LOG.ON with its protected attributes, each with the old "
      "one's mode and owner. It works under the logon program's own record locks on both "
      "logs: a logon during the rotation waits for it and lands whole in the new logs, one "
      "before it stands whole in generation 1 of both, so the two logs stay a pair (verify "
      "--all compares every generation). Copying and truncating the logs, as log rotators do "
      "by default, would break the pair. Logs that are both empty are left alone. With "
      "--compress, generation 1 is compressed (LOG.ON.1.gz) once the stations have gone on to "
      "the new logs; older generations keep their form.",
      "  quillbex-admin rotate /var/lib/quillbex/drive_c/LOGDATA --keep 12 --compress");
  rotate->add_option("DIR", *directory, "The data directory")->required();
  rotate->add_option("--keep", options->keep, "Rotated generations kept of each log (default 4)")
      ->type_name("N")
      ->check(CLI::Range(1, 999));
  rotate->add_flag("--compress", options->compress, "Compress the new generation 1 (gzip)");
  table.Add(rotate,
            [directory, options](const Io& io) { return RunRotate(io, *directory, *options); });
}

}  // namespace quillbex::admin
