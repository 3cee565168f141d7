#include "dos/file_services.h"

#include <optional>
#include <string>

#include "dos/dos_scopes.h"
#include "pc/kernel/dos_path.h"

namespace quillbex::dos {
namespace {

int16_t ErrorCode(pc::DosStatus status) { return static_cast<int16_t>(status.code()); }

// 0 on success, else the DOS error code.
int16_t ZeroOrError(pc::DosStatus status) { return status.ok() ? 0 : ErrorCode(status); }

}  // namespace

PathArgument::PathArgument(const Text& path) : bytes_(path + Text::FromCode(0)) {}

std::string_view PathArgument::Path() const {
  const std::string_view bytes = bytes_.View();
  return bytes.substr(0, bytes.find('\0'));
}

bool PathArgument::HoldsNul() const { return Path().size() + 1 < bytes_.View().size(); }

int16_t FileServices::FileExists(const PathArgument& path) {
  CriticalErrorsFail not_ready_fails(machine_);
  pc::DosKernel& dos = machine_.kernel();
  const auto handle = dos.Open(path.Path(), pc::OpenAccess::kRead);
  if (handle.ok()) {
    dos.Close(*handle);
    return kYes;
  }
  // An open that could not even look (a failing or missing disk) answers with its own code.
  const pc::DosError refusal = handle.error();
  if (!pc::SaysNoSuchEntry(refusal) && refusal != pc::DosError::kAccessDenied &&
      refusal != pc::DosError::kSharingViolation) {
    return ErrorCode(handle.status());
  }
  // Not openable: the answer is the attribute query's status. "No such entry" is reduced to
  // its low four bits (2 or 3); a query that could not look keeps its code. Neither is yes.
  const auto attributes = dos.GetAttributes(path.Path());
  if (attributes.ok()) return kNo;
  if (pc::SaysNoSuchEntry(attributes.error())) {
    return static_cast<int16_t>(attributes.status().code() & 0x0F);
  }
  return ErrorCode(attributes.status());
}

int16_t FileServices::SetAttributes(const PathArgument& path, int16_t attributes) {
  const auto status =
      machine_.kernel().SetAttributes(path.Path(), static_cast<uint8_t>(attributes & 0xFF));
  return status.ok() ? kYes : ErrorCode(status);
}

int16_t FileServices::GetAttributes(const PathArgument& path, int16_t& attributes) {
  const auto found = machine_.kernel().GetAttributes(path.Path());
  if (!found.ok()) return ErrorCode(found.status());
  attributes = *found;
  return kYes;
}

int16_t FileServices::MakeDirectory(const PathArgument& path) {
  if (path.Path().empty()) return 1;
  return ZeroOrError(machine_.kernel().MakeDirectory(path.Path()));
}

int16_t FileServices::ChangeDirectory(const PathArgument& path) {
  if (path.Path().empty()) return 1;
  return ZeroOrError(machine_.kernel().ChangeDirectory(path.Path()));
}

int16_t FileServices::DeleteFile(const PathArgument& path) {
  if (path.Path().empty()) return 1;
  return ZeroOrError(machine_.kernel().Delete(path.Path()));
}

int16_t FileServices::RemoveDirectory(const PathArgument& path) {
  if (path.Path().empty()) return 1;
  return ZeroOrError(machine_.kernel().RemoveDirectory(path.Path()));
}

int16_t FileServices::DirectoryExists(const PathArgument& path) {
  CriticalErrorsFail not_ready_fails(machine_);
  pc::DosKernel& dos = machine_.kernel();
  std::string_view rest = path.Path();

  const CurrentDriveScope callers_drive(dos);

  // The path must be one that the file calls take as it stands: with the same drive rule, the
  // same names and no NUL before its end, since every data file is named by appending to it.
  const std::optional<pc::DosPath> parsed = pc::ParseDosPath(rest);
  if (!parsed || path.HoldsNul()) return kNo;
  if (parsed->drive) {
    const auto drive = static_cast<uint8_t>(*parsed->drive - 'A');
    dos.SelectDrive(drive);
    // A letter that names no drive leaves the current one in place: the path cannot be there.
    if (dos.CurrentDrive() != drive) return kNo;
    rest.remove_prefix(2);
  }
  if (rest.empty()) return kNo;

  const auto directory = dos.CurrentDirectory(0);
  if (!directory.ok()) return ErrorCode(directory.status());
  // The whole path, drive and all: the drive prefix is taken apart once, by the kernel.
  const pc::DosStatus changed = dos.ChangeDirectory(path.Path());
  dos.ChangeDirectory("\\" + *directory);
  if (changed.ok()) return kYes;
  return pc::SaysNoSuchEntry(changed.error()) ? kNo : ErrorCode(changed);
}

}  // namespace quillbex::dos
