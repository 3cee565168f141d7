/*
 * Deletes the files that match a DOS pattern in three passes. The full names are collected first,
 * then each is compared with the files open in the shared state, and only then does deletion
 * start, so an open match stops the call before anything is gone. A deletion that DOS refuses
 * raises at once, and the matches deleted before it stay deleted.
 */
#include <string>
#include <system_error>
#include <vector>

#include "console/runtime_error.h"
#include "dos/dos_scopes.h"
#include "dos/error_numbers.h"
#include "dos/files.h"
#include "dos/files_state.h"

namespace quillbex::dos {
namespace {

namespace err = console::err;
using pc::DosError;

// The directory part of a DOS path, with its drive: everything up to the last `\`, `/` or `:`.
std::string DirectoryPart(std::string_view path) {
  const size_t last = path.find_last_of("\\/:");
  return last == std::string_view::npos ? std::string() : std::string(path.substr(0, last + 1));
}

std::string FoundName(const pc::FindRecord& record) {
  constexpr size_t kNameBytes = 30;
  std::string name;
  for (size_t i = kNameBytes; i < record.size() && record[i] != 0; ++i) {
    name.push_back(static_cast<char>(record[i]));
  }
  return name;
}

// Every normal or read-only entry that matches `pattern`, as DOS paths.
std::vector<std::string> Matches(pc::DosKernel& dos, std::string_view pattern) {
  pc::FindRecord record{};
  // The search writes into the current transfer area. The record is declared before this scope, so
  // it still exists when the previous area is put back.
  TransferAreaScope own_record(dos, &record);
  const auto first = dos.FindFirst(pattern, 0);
  if (first.error() == DosError::kNoMoreFiles) console::Raise(err::kFileNotFound);
  if (!first.ok()) RaiseFor(first.error());
  // The record holds the bare name only: for C:\DATA\*.TXT a found A.TXT becomes C:\DATA\A.TXT.
  const std::string directory = DirectoryPart(pattern);
  std::vector<std::string> matches;
  for (auto status = first; status.ok(); status = dos.FindNext()) {
    matches.push_back(directory + FoundName(record));
  }
  return matches;
}

bool SameFile(const std::filesystem::path& a, const std::filesystem::path& b) {
  std::error_code error;
  const bool same = std::filesystem::equivalent(a, b, error);
  // When the file system cannot compare the two, for instance because neither exists, the spelling
  // decides.
  return error ? a == b : same;
}

}  // namespace

void Files::DeleteFiles(const Text& name) {
  pc::DosKernel& dos = machine_.kernel();
  const std::string_view pattern = name.View().substr(0, name.View().find('\0'));
  const std::vector<std::string> matches = Matches(dos, pattern);

  // None is deleted while one of them is open here.
  for (const std::string& match : matches) {
    const auto host = dos.HostPath(match);
    if (!host) continue;
    for (const auto& file : state_->files) {
      if (file && file->host_path && SameFile(*file->host_path, *host)) {
        console::Raise(err::kFileAlreadyOpen);
      }
    }
  }
  for (const std::string& match : matches) {
    const auto deleted = dos.Delete(match);
    if (!deleted.ok()) RaiseFor(deleted.error());
  }
}

}  // namespace quillbex::dos
