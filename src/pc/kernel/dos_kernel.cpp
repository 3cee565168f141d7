#include "pc/kernel/dos_kernel.h"

#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <memory>
#include <stdexcept>
#include <utility>

#include "pc/kernel/dos_kernel_impl.h"
#include "pc/kernel/host_attributes.h"
#include "pc/machine.h"

namespace quillbex::pc {
namespace {

uint8_t DriveNumber(char letter) { return static_cast<uint8_t>(letter - 'A'); }

char UpperLetter(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

// A drive whose filesystem cannot keep DOS attributes would lose them silently: refuse it at
// start. A directory that is missing or read-only cannot be probed and is left alone (the
// first call on a missing one reports the drive not ready).
void CheckDriveAttributes(char letter, const std::filesystem::path& root) {
  if (access(root.c_str(), W_OK | X_OK) != 0) return;
  const std::error_code error = CheckAttributeSupport(root);
  if (error.value() == ENOTSUP || error.value() == EOPNOTSUPP ||
      error == std::errc::not_supported) {
    throw std::runtime_error(std::string("drive ") + letter + ": (" + root.string() +
                             ") is on a filesystem without user extended attributes; DOS "
                             "attributes cannot be kept there (" +
                             error.message() + ")");
  }
}

// The current directory of the configuration as DOS components; anything unusable is the
// root.
std::vector<std::string> StartDirectory(const std::string& text) {
  auto parsed = ParseDosPath(text);
  if (!parsed || parsed->drive) return {};
  std::vector<std::string> components;
  for (const std::string& component : parsed->components) {
    if (component == ".") continue;
    if (component == "..") {
      if (!components.empty()) components.pop_back();
      continue;
    }
    auto name = NormalizeComponent(component);
    if (!name) return {};
    components.push_back(*name);
  }
  return components;
}

}  // namespace

DosKernel::DosKernel(Machine& machine, Clock& clock, ClockStore& clock_store, DosConfig config)
    : impl_(std::make_unique<Impl>(machine, clock, clock_store)) {
  Impl& k = *impl_;
  for (const auto& [given_letter, directory] : config.drives) {
    const char letter = UpperLetter(given_letter);
    if (letter < 'A' || letter > 'Z') {
      throw std::runtime_error(std::string("drive letter ") + given_letter + " is not A to Z");
    }
    const std::filesystem::path root = std::filesystem::absolute(directory);
    CheckDriveAttributes(letter, root);
    k.drives[DriveNumber(letter)] = Drive{root, {}};
  }
  const char current = UpperLetter(config.current_drive);
  if (current >= 'A' && current <= 'Z' && k.drives[DriveNumber(current)]) {
    k.current_drive = DriveNumber(current);
  } else {
    for (uint8_t drive = 0; drive < k.drives.size(); ++drive) {
      if (k.drives[drive]) {
        k.current_drive = drive;
        break;
      }
    }
  }
  if (k.drives[k.current_drive]) {
    k.drives[k.current_drive]->current = StartDirectory(config.current_directory);
  }
  k.environment = std::move(config.environment);
  k.command_tail = std::move(config.command_tail);
  if (!k.command_tail.empty() && k.command_tail.back() == '\r') k.command_tail.pop_back();
  if (config.start_time) {
    // A start time given for this run moves the DOS clock for the run only.
    k.SetDosNow(*config.start_time);
  } else {
    k.LoadClockOffset();
  }
}

DosKernel::~DosKernel() {
  for (auto& file : impl_->handles) {
    if (file) close(file->fd);
  }
}

void DosKernel::Impl::Enter() {
  machine.ServiceInterrupts();
  machine.NoteActivity();
}

void DosKernel::Impl::CheckDriveReady(uint8_t drive, bool writing) const {
  struct stat info {};
  const std::filesystem::path& root = drives[drive]->root;
  if (stat(root.c_str(), &info) != 0 || !S_ISDIR(info.st_mode) ||
      access(root.c_str(), R_OK | X_OK) != 0) {
    throw HostFailure{drive, writing, CriticalErrorCode::kDriveNotReady};
  }
}

std::filesystem::path DosKernel::Impl::CanonicalRoot(uint8_t drive, bool writing) const {
  CheckDriveReady(drive, writing);
  std::unique_ptr<char, decltype(&free)> real(realpath(drives[drive]->root.c_str(), nullptr),
                                              &free);
  if (!real) throw HostFailure{drive, writing, CriticalErrorCode::kDriveNotReady};
  return real.get();
}

DosError DosKernel::Impl::HostError(int host_errno, uint8_t drive, bool writing,
                                    DosError not_found) const {
  switch (host_errno) {
    case EROFS:
      if (writing) throw HostFailure{drive, true, CriticalErrorCode::kWriteProtected};
      return DosError::kAccessDenied;
    case EIO:
      throw HostFailure{drive, writing, CriticalErrorCode::kGeneralFailure};
    case ENODEV:
    case ENXIO:
    case ESTALE:
      throw HostFailure{drive, writing, CriticalErrorCode::kDriveNotReady};
    case ENOENT:
      return not_found;
    case ENOTDIR:
    case ELOOP:
    case ENAMETOOLONG:
      return DosError::kPathNotFound;
    case EMFILE:
    case ENFILE:
      return DosError::kTooManyOpenFiles;
    case ENOMEM:
      return DosError::kInsufficientMemory;
    default:  // EACCES, EPERM, EEXIST, EISDIR, ENOTEMPTY, ENOSPC, EBUSY, ...
      return DosError::kAccessDenied;
  }
}

DosResult<Location> DosKernel::Impl::Locate(std::string_view path, LastComponent last,
                                            bool writing) const {
  const auto parsed = ParseDosPath(path);
  if (!parsed) return DosError::kPathNotFound;
  Location location;
  location.drive = parsed->drive ? DriveNumber(*parsed->drive) : current_drive;
  if (!drives[location.drive]) return DosError::kPathNotFound;
  location.root = CanonicalRoot(location.drive, writing);

  // Lexically first: DOS names only, `..` stopping at the root.
  if (!parsed->absolute) location.components = drives[location.drive]->current;
  for (size_t i = 0; i < parsed->components.size(); ++i) {
    const std::string& typed = parsed->components[i];
    const bool is_last = i + 1 == parsed->components.size();
    if (typed == ".") continue;
    if (typed == "..") {
      if (!location.components.empty()) location.components.pop_back();
      continue;
    }
    auto name = NormalizeComponent(typed, is_last && last == LastComponent::kPattern);
    if (!name) return is_last ? DosError::kFileNotFound : DosError::kPathNotFound;
    location.components.push_back(std::move(*name));
  }

  // Then on the host, one directory at a time.
  location.host_dirs.push_back(location.root);
  if (location.components.empty()) {
    HostEntry root_entry;
    root_entry.path = location.root;
    root_entry.link = location.root;
    if (stat(location.root.c_str(), &root_entry.info) != 0) {
      throw HostFailure{location.drive, writing, CriticalErrorCode::kDriveNotReady};
    }
    location.entry = root_entry;
    return location;
  }
  int host_errno = 0;
  for (size_t i = 0; i + 1 < location.components.size(); ++i) {
    auto entry = LookUpHostEntry(location.root, location.host_dirs.back(), location.components[i],
                                 host_errno);
    if (!entry.ok()) {
      if (entry.error() == DosError::kAccessDenied) {
        return HostError(host_errno, location.drive, writing, DosError::kPathNotFound);
      }
      return DosError::kPathNotFound;
    }
    if (!S_ISDIR(entry.value().info.st_mode)) return DosError::kPathNotFound;
    location.host_dirs.push_back(entry.value().path);
  }
  location.name = location.components.back();
  if (last == LastComponent::kPattern && HasWildcards(location.name)) return location;
  auto entry = LookUpHostEntry(location.root, location.parent(), location.name, host_errno);
  if (entry.ok()) {
    location.entry = entry.value();
  } else if (entry.error() == DosError::kAccessDenied) {
    return HostError(host_errno, location.drive, writing, DosError::kPathNotFound);
  } else if (entry.error() != DosError::kFileNotFound) {
    return entry.error();
  }
  return location;
}

std::optional<std::filesystem::path> DosKernel::Impl::CurrentHostDirectory() const {
  auto location = Locate(".", LastComponent::kExact, false);
  if (!location.ok() || !location.value().is_directory()) return std::nullopt;
  return location.value().entry->path;
}

uint8_t DosKernel::Impl::StoredAttributes(const HostEntry& entry) const {
  const bool directory = S_ISDIR(entry.info.st_mode);
  const StoredDosAttributes stored = ReadStoredDosAttributes(entry.path);
  if (stored.unreadable() && unreadable_attributes.insert(entry.path).second) {
    warnings.push_back(entry.path.string() + ": its DOS attributes (" + kDosAttributeName +
                       ") cannot be read; the file is taken as one without attributes");
  }
  // A host file DOS never touched, or one whose value cannot be read, is a normal file.
  uint8_t value = stored.stored() ? stored.value : uint8_t{0};
  value &= static_cast<uint8_t>(~(attr::kDirectory | attr::kVolume));
  if (directory) value |= attr::kDirectory;
  return value;
}

std::vector<std::string> DosKernel::TakeWarnings() { return std::exchange(impl_->warnings, {}); }

void DosKernel::SetDiskTransferArea(FindRecord* area) {
  impl_->Enter();
  impl_->area = area != nullptr ? area : &impl_->own_area;
}

FindRecord* DosKernel::DiskTransferArea() const {
  impl_->Enter();
  return impl_->area;
}

const std::vector<std::string>& DosKernel::Environment() const {
  impl_->Enter();
  return impl_->environment;
}

const std::string& DosKernel::CommandTail() const {
  impl_->Enter();
  return impl_->command_tail;
}

bool DosKernel::BreakCheck() const {
  impl_->Enter();
  return impl_->break_check;
}

void DosKernel::SetBreakCheck(bool on) {
  impl_->Enter();
  impl_->break_check = on;
}

void DosKernel::DirectConsoleOutput(uint8_t character) {
  impl_->Enter();
  impl_->machine.video().TeletypeOutput(character);
}

std::optional<std::filesystem::path> DosKernel::HostPath(std::string_view path) const {
  if (path.empty()) return std::nullopt;
  try {
    auto location = impl_->Locate(path, LastComponent::kExact, false);
    if (!location.ok()) return std::nullopt;
    if (location.value().entry) return location.value().entry->path;
    return location.value().parent() / location.value().name;
  } catch (const HostFailure&) {
    return std::nullopt;
  }
}

std::optional<int> DosKernel::LastExitStatus() const { return impl_->last_exit_status; }

}  // namespace quillbex::pc
