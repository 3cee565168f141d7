/*
 * Sets up the kernel's state from a configuration and answers the small services that read or set
 * a single value of it. The constructor maps the drives first, because choosing the current drive
 * and giving it a directory both depend on the filled drive table. The program's services here
 * call Enter before touching state, while the warning calls and LastExitStatus skip it, so the
 * host can use them without running interrupts. Warnings gather in one list until TakeWarnings
 * empties it.
 */
#include "pc/kernel/dos_kernel.h"

#include <unistd.h>

#include <cerrno>
#include <memory>
#include <stdexcept>
#include <utility>

#include "pc/kernel/dos_kernel_impl.h"
#include "pc/kernel/host_attributes.h"
#include "pc/machine.h"

namespace quillbex::pc {
namespace {

char UpperLetter(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

// A drive whose filesystem cannot keep DOS attributes would lose them silently: refuse it at
// start. A directory that is missing or read-only cannot be probed and is left alone (the
// first call on a missing one reports the drive not ready).
void CheckDriveAttributes(char letter, const std::filesystem::path& root) {
  if (access(root.c_str(), W_OK | X_OK) != 0) return;
  const std::error_code error = CheckAttributeSupport(root);
  // Only an answer of "not supported" stops the start; any other probe error lets the drive be
  // mapped.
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
  // The drive comes from current_drive alone, so a text such as "C:\BIN" counts as unusable and
  // gives the root.
  if (!parsed || parsed->drive) return {};
  std::vector<std::string> components;
  for (const std::string& component : parsed->components) {
    if (component == ".") continue;
    // ".." at the root stays there: "\BIN\..\..\OLD" ends as just OLD.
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
    // Made absolute now, so a later change of the host's working directory cannot move the drive.
    const std::filesystem::path root = std::filesystem::absolute(directory);
    CheckDriveAttributes(letter, root);
    // Keys 'C' and 'c' share slot 2; the map visits 'C' first, so the directory given for 'c'
    // wins.
    k.drives[DriveNumber(letter)] = Drive{root, {}, std::nullopt};
  }
  const char current = UpperLetter(config.current_drive);
  // The range test must come before the lookup: '@' would become drive number 255, far past the 26
  // slots.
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
  // Fails only when no drive is mapped; current_drive then keeps its default of 2, an empty slot.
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
  // Closes what the program left open, which also gives back any record locks held on those files.
  for (auto& file : impl_->handles) {
    if (file) close(file->fd);
  }
}

void DosKernel::Impl::Enter() {
  machine.ServiceInterrupts();
  machine.NoteActivity();
}

uint8_t DosKernel::Impl::StoredAttributes(const HostEntry& entry) const {
  const bool directory = S_ISDIR(entry.info.st_mode);
  const StoredDosAttributes stored = ReadStoredDosAttributes(entry.path);
  // The insert succeeds only the first time a path is seen, and the set outlives TakeWarnings, so
  // a file is not reported again.
  if (stored.unreadable() && unreadable_attributes.insert(entry.path).second) {
    warnings.push_back(entry.path.string() + ": its DOS attributes (" + kDosAttributeName +
                       ") cannot be read; the file is taken as one without attributes");
  }
  // A host file DOS never touched, or one whose value cannot be read, is a normal file.
  uint8_t value = stored.stored() ? stored.value : uint8_t{0};
  // The directory bit follows the host entry, not the stored value: a stored 31h on a plain file
  // reads as 21h, and 01h on a directory as 11h.
  value &= static_cast<uint8_t>(~(attr::kDirectory | attr::kVolume));
  if (directory) value |= attr::kDirectory;
  return value;
}

std::vector<std::string> DosKernel::TakeWarnings() { return std::exchange(impl_->warnings, {}); }

void DosKernel::AddWarning(std::string warning) { impl_->warnings.push_back(std::move(warning)); }

void DosKernel::SetDiskTransferArea(FindRecord* area) {
  impl_->Enter();
  // Null goes back to the kernel's own block. Otherwise only the pointer is kept, so the caller's
  // block must outlive its use.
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

std::optional<int> DosKernel::LastExitStatus() const { return impl_->last_exit_status; }

}  // namespace quillbex::pc
