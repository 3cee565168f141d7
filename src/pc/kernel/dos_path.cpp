#include "pc/kernel/dos_path.h"

#include <dirent.h>
#include <limits.h>
#include <stdlib.h>

#include <algorithm>
#include <cerrno>
#include <map>
#include <memory>

namespace quillbex::pc {
namespace {

constexpr std::string_view kForbidden = "\"*+,./:;<=>?[\\]|";

// A byte that may stand in an 8.3 name. Bytes above 7Fh are refused: host names are kept to
// plain ASCII so that they read the same on the host as under DOS.
bool IsNameByte(unsigned char byte) {
  return byte > 0x20 && byte < 0x7F && kForbidden.find(static_cast<char>(byte)) == kForbidden.npos;
}

char Upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

// Takes one part (name or extension) apart: valid bytes upper-cased, cut to `limit`.
std::optional<std::string> NormalizePart(std::string_view part, size_t limit, bool wildcards) {
  std::string result;
  for (char c : part) {
    const auto byte = static_cast<unsigned char>(c);
    const bool wild = wildcards && (c == '*' || c == '?');
    if (!wild && !IsNameByte(byte)) return std::nullopt;
    // Bytes past the limit are dropped but were still checked above, so a bad byte there refuses
    // the name.
    if (result.size() < limit) result.push_back(Upper(c));
  }
  return result;
}

// The directory form of one part: padded with blanks, a * filling the rest with ?.
std::string PartForm(std::string_view part, size_t width) {
  std::string form;
  for (char c : part) {
    if (form.size() == width) break;
    if (c == '*') {
      // Whatever follows the * is ignored: A*B in a width of 8 gives A and seven ?.
      form.resize(width, '?');
      break;
    }
    form.push_back(c);
  }
  form.resize(width, ' ');
  return form;
}

struct DirectoryCloser {
  void operator()(DIR* dir) const { closedir(dir); }
};

}  // namespace

std::optional<DosPath> ParseDosPath(std::string_view path) {
  DosPath result;
  if (path.size() >= 2 && path[1] == ':') {
    const char letter = Upper(path[0]);
    if (letter < 'A' || letter > 'Z') return std::nullopt;
    result.drive = letter;
    path.remove_prefix(2);
  }
  if (!path.empty() && (path.front() == '\\' || path.front() == '/')) {
    result.absolute = true;
    path.remove_prefix(1);
  }
  if (!path.empty() && (path.back() == '\\' || path.back() == '/')) {
    // One separator may end a path after a name; after the root or another separator it
    // stands for an empty name, under which nothing could be named.
    path.remove_suffix(1);
    if (path.empty()) return std::nullopt;
  }
  if (path.empty()) return result;
  size_t start = 0;
  while (true) {
    const size_t end = path.find_first_of("\\/", start);
    const std::string_view component =
        path.substr(start, end == path.npos ? path.npos : end - start);
    // Refuses doubled separators inside a path. Dots and invalid names pass here and are left to
    // the caller.
    if (component.empty()) return std::nullopt;
    result.components.emplace_back(component);
    if (end == path.npos) break;
    start = end + 1;
  }
  return result;
}

std::optional<std::string> NormalizeComponent(std::string_view component, bool wildcards) {
  const size_t dot = component.find('.');
  const std::string_view name = component.substr(0, dot);
  const std::string_view extension =
      dot == component.npos ? std::string_view{} : component.substr(dot + 1);
  // Also refuses . and .., whose name part is empty, so a caller has to handle those first, as
  // StartDirectory does.
  if (name.empty() || extension.find('.') != extension.npos) return std::nullopt;
  // Overlong parts are cut, not refused: readme.text becomes README.TEX. An empty extension loses
  // its dot, so A. becomes A.
  auto name_part = NormalizePart(name, 8, wildcards);
  auto extension_part = NormalizePart(extension, 3, wildcards);
  if (!name_part || !extension_part) return std::nullopt;
  if (extension_part->empty()) return name_part;
  return *name_part + "." + *extension_part;
}

std::optional<std::string> DosNameOfHostEntry(std::string_view host_name) {
  const size_t dot = host_name.find('.');
  const size_t name_length = dot == host_name.npos ? host_name.size() : dot;
  const size_t extension_length = dot == host_name.npos ? 0 : host_name.size() - dot - 1;
  // Unlike NormalizeComponent this cuts nothing: a host name too long for 8.3 has no DOS name. The
  // entries . and .. drop out too, as their name part is empty.
  if (name_length == 0 || name_length > 8 || extension_length > 3) return std::nullopt;
  if (dot != host_name.npos && extension_length == 0) return std::nullopt;  // "NAME."
  std::string result;
  for (size_t i = 0; i < host_name.size(); ++i) {
    if (i == dot) {
      result.push_back('.');
      continue;
    }
    // Catches a second dot as well: a.b.c passes the length tests with an extension of 3 bytes and
    // fails here.
    if (!IsNameByte(static_cast<unsigned char>(host_name[i]))) return std::nullopt;
    result.push_back(Upper(host_name[i]));
  }
  return result;
}

std::optional<std::string> DirectoryForm(std::string_view name) {
  if (name == "." || name == "..") {
    std::string form(name);
    form.resize(11, ' ');
    return form;
  }
  const size_t dot = name.find('.');
  const std::string_view base = name.substr(0, dot);
  const std::string_view extension = dot == name.npos ? std::string_view{} : name.substr(dot + 1);
  if (base.empty() || extension.find('.') != extension.npos) return std::nullopt;
  // FOO.C becomes FOO, five blanks, C and two blanks. A lone * leaves the extension blank and so
  // matches just names without one.
  return PartForm(base, 8) + PartForm(extension, 3);
}

bool MatchesDirectoryForm(std::string_view name, std::string_view pattern) {
  if (name.size() != 11 || pattern.size() != 11) return false;
  for (size_t i = 0; i < 11; ++i) {
    // A ? also matches a blank, so A? finds A. Case counts, so both sides must be upper-cased
    // beforehand.
    if (pattern[i] != '?' && pattern[i] != name[i]) return false;
  }
  return true;
}

bool HasWildcards(std::string_view text) { return text.find_first_of("*?") != text.npos; }

// Compares whole components, so /dos2 is not within /dos, while the root itself is. Nothing is
// resolved, so both paths must already be free of links and dots.
bool IsWithin(const std::filesystem::path& path, const std::filesystem::path& root) {
  auto p = path.begin();
  for (auto r = root.begin(); r != root.end(); ++r, ++p) {
    if (r->empty() && std::next(r) == root.end()) break;  // root given with a trailing slash
    if (p == path.end() || *p != *r) return false;
  }
  return true;
}

bool IsNoSuchEntry(int host_errno) { return host_errno == ENOENT || host_errno == ENOTDIR; }

DosResult<HostEntry> CheckHostEntry(const std::filesystem::path& root,
                                    const std::filesystem::path& entry_path, int& host_errno) {
  host_errno = 0;
  // `otherwise` for an entry that is not there (or a link that leads nowhere); the host error
  // for a lookup that could not be made.
  auto failed = [&host_errno](DosError otherwise) {
    if (IsNoSuchEntry(errno) || errno == ELOOP) return otherwise;
    host_errno = errno;
    return DosError::kAccessDenied;
  };
  HostEntry entry;
  if (lstat(entry_path.c_str(), &entry.info) != 0) return failed(DosError::kFileNotFound);
  entry.path = entry_path;
  entry.link = entry_path;
  if (!S_ISLNK(entry.info.st_mode)) return entry;
  // A link is followed only to a target inside the drive; anything else is a way out.
  std::unique_ptr<char, decltype(&free)> target(realpath(entry_path.c_str(), nullptr), &free);
  if (!target) return failed(DosError::kPathNotFound);
  entry.path = target.get();
  if (!IsWithin(entry.path, root)) return DosError::kPathNotFound;
  if (stat(entry.path.c_str(), &entry.info) != 0) return failed(DosError::kPathNotFound);
  return entry;
}

std::vector<ListedEntry> ListHostDirectory(const std::filesystem::path& directory,
                                           int& host_errno) {
  host_errno = 0;
  std::unique_ptr<DIR, DirectoryCloser> dir(opendir(directory.c_str()));
  if (!dir) {
    host_errno = errno;
    return {};
  }
  std::map<std::string, std::string> chosen;  // DOS name -> host name
  // readdir returns null both at the end and on failure, and only errno tells them apart, so it is
  // cleared before each call.
  errno = 0;
  while (const dirent* item = readdir(dir.get())) {
    const std::string_view host_name = item->d_name;
    if (auto dos_name = DosNameOfHostEntry(host_name)) {
      // Host names differing only in case share one DOS name. Of readme and Readme, Readme wins,
      // whatever order readdir gives.
      auto [it, inserted] = chosen.try_emplace(*dos_name, host_name);
      // Prefer the entry spelt exactly as DOS spells it, then the first in host order.
      if (!inserted && it->second != *dos_name &&
          (host_name == *dos_name || host_name < it->second)) {
        it->second = host_name;
      }
    }
    errno = 0;
  }
  if (errno != 0) {
    host_errno = errno;
    return {};
  }
  std::vector<ListedEntry> entries;
  entries.reserve(chosen.size());
  for (auto& [dos_name, host_name] : chosen) entries.push_back({dos_name, host_name});
  return entries;
}

DosResult<HostEntry> LookUpHostEntry(const std::filesystem::path& root,
                                     const std::filesystem::path& directory,
                                     const std::string& dos_name, int& host_errno) {
  host_errno = 0;
  struct stat info {};
  if (lstat((directory / dos_name).c_str(), &info) == 0) {
    return CheckHostEntry(root, directory / dos_name, host_errno);
  }
  if (!IsNoSuchEntry(errno)) {
    host_errno = errno;
    return DosError::kAccessDenied;
  }
  for (const ListedEntry& entry : ListHostDirectory(directory, host_errno)) {
    if (entry.dos_name == dos_name) {
      return CheckHostEntry(root, directory / entry.host_name, host_errno);
    }
  }
  if (host_errno != 0) return DosError::kAccessDenied;
  return DosError::kFileNotFound;
}

}  // namespace quillbex::pc
