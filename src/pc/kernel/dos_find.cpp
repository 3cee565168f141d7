// Find first and find next (4Eh, 4Fh) of the DOS kernel.
//
// A search lists its directory once, keeps the names that match the pattern, and checks
// each entry's attributes against the mask as it comes to it, so an entry deleted between
// two calls is skipped. The record's reserved bytes hold the search's number and position;
// the host directory stays with the kernel, so no record contents can point a search
// anywhere else.

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <ctime>

#include "pc/kernel/dos_kernel.h"
#include "pc/kernel/dos_kernel_impl.h"

namespace quillbex::pc {
namespace {

// Reserved bytes of the find record as this kernel uses them.
constexpr size_t kStateDrive = 0;    // drive number, 1 = A:
constexpr size_t kStatePattern = 1;  // 11 bytes, directory form
constexpr size_t kStateMask = 12;
constexpr size_t kStateIndex = 13;      // word: next candidate, low word
constexpr size_t kStateSearchId = 15;   // dword
constexpr size_t kStateIndexHigh = 19;  // word: next candidate, high word
constexpr size_t kAttribute = 21;
constexpr size_t kTime = 22;
constexpr size_t kDate = 24;
constexpr size_t kSize = 26;
constexpr size_t kName = 30;
constexpr size_t kNameBytes = 13;

constexpr uint8_t kMaskedAttributes = attr::kHidden | attr::kSystem | attr::kDirectory;

void PutWord(FindRecord& record, size_t offset, uint16_t value) {
  record[offset] = static_cast<uint8_t>(value & 0xFF);
  record[offset + 1] = static_cast<uint8_t>(value >> 8);
}

void PutDword(FindRecord& record, size_t offset, uint32_t value) {
  PutWord(record, offset, static_cast<uint16_t>(value & 0xFFFF));
  PutWord(record, offset + 2, static_cast<uint16_t>(value >> 16));
}

uint32_t GetDword(const FindRecord& record, size_t offset) {
  return uint32_t{record[offset]} | uint32_t{record[offset + 1]} << 8 |
         uint32_t{record[offset + 2]} << 16 | uint32_t{record[offset + 3]} << 24;
}

uint16_t GetWord(const FindRecord& record, size_t offset) {
  return static_cast<uint16_t>(record[offset] | record[offset + 1] << 8);
}

// The DOS time and date words of a host modification time, in local time; clamped to the
// range the date word can hold (1980-2107).
void DosStamp(time_t when, uint16_t& time_word, uint16_t& date_word) {
  std::tm local{};
  localtime_r(&when, &local);
  const int year = local.tm_year + 1900;
  if (year < 1980) {
    time_word = 0;
    date_word = (0 << 9) | (1 << 5) | 1;
    return;
  }
  if (year > 2107) {
    time_word = static_cast<uint16_t>((23 << 11) | (59 << 5) | 29);
    date_word = static_cast<uint16_t>((127 << 9) | (12 << 5) | 31);
    return;
  }
  time_word =
      static_cast<uint16_t>((local.tm_hour << 11) | (local.tm_min << 5) | (local.tm_sec / 2));
  date_word =
      static_cast<uint16_t>(((year - 1980) << 9) | ((local.tm_mon + 1) << 5) | local.tm_mday);
}

}  // namespace

uint32_t DosKernel::Impl::RememberSearch(Search search) {
  if (next_search_id == 0) next_search_id = 1;
  const uint32_t id = next_search_id++;
  searches.emplace(id, std::move(search));
  while (searches.size() > kMaxSearches) searches.erase(searches.begin());
  return id;
}

DosStatus DosKernel::Impl::StepSearch(uint32_t id, size_t index, const std::string& pattern,
                                      uint8_t mask) {
  const auto it = searches.find(id);
  if (it == searches.end()) return DosError::kNoMoreFiles;
  const Search& search = it->second;
  for (size_t i = index; i < search.candidates.size(); ++i) {
    const Search::Candidate& candidate = search.candidates[i];
    HostEntry entry;
    if (candidate.dos_name == "." || candidate.dos_name == "..") {
      entry.path = entry.link = candidate.host;
      if (stat(candidate.host.c_str(), &entry.info) != 0) continue;
    } else {
      int host_errno = 0;
      auto checked = CheckHostEntry(search.root, candidate.host, host_errno);
      if (host_errno != 0)
        return HostError(host_errno, search.drive, false, DosError::kFileNotFound);
      if (!checked.ok()) continue;  // gone since the listing, or a link out of the drive
      entry = checked.value();
    }
    const uint8_t attributes = StoredAttributes(entry);
    if (attributes & kMaskedAttributes & ~mask) continue;

    FindRecord& record = *area;
    record.fill(0);
    record[kStateDrive] = static_cast<uint8_t>(search.drive + 1);
    std::copy(pattern.begin(), pattern.end(), record.begin() + kStatePattern);
    record[kStateMask] = mask;
    const auto next = static_cast<uint32_t>(std::min<size_t>(i + 1, 0xFFFFFFFF));
    PutWord(record, kStateIndex, static_cast<uint16_t>(next & 0xFFFF));
    PutWord(record, kStateIndexHigh, static_cast<uint16_t>(next >> 16));
    PutDword(record, kStateSearchId, id);
    record[kAttribute] = attributes;
    uint16_t time_word = 0;
    uint16_t date_word = 0;
    DosStamp(entry.info.st_mtime, time_word, date_word);
    PutWord(record, kTime, time_word);
    PutWord(record, kDate, date_word);
    const bool directory = S_ISDIR(entry.info.st_mode);
    const auto size = static_cast<uint64_t>(std::max<off_t>(entry.info.st_size, 0));
    PutDword(record, kSize,
             directory ? 0 : static_cast<uint32_t>(std::min<uint64_t>(size, 0xFFFFFFFF)));
    std::copy_n(candidate.dos_name.begin(), std::min(candidate.dos_name.size(), kNameBytes - 1),
                record.begin() + kName);
    return DosStatus::Ok();
  }
  searches.erase(it);
  return DosError::kNoMoreFiles;
}

DosStatus DosKernel::FindFirst(std::string_view pattern, uint8_t mask) {
  Impl& k = *impl_;
  k.Enter();
  if (pattern.empty()) return DosError::kFileNotFound;
  return k.Guarded([&]() -> DosStatus {
    auto found = k.Locate(pattern, LastComponent::kPattern, false);
    if (!found.ok()) return found.error();
    const Location& location = found.value();
    if (location.is_root()) return DosError::kFileNotFound;  // a name is needed to look for
    const auto form = DirectoryForm(location.name);
    if (!form) return DosError::kFileNotFound;

    Search search;
    search.drive = location.drive;
    search.root = location.root;
    auto offer = [&](const std::string& dos_name, const std::filesystem::path& host) {
      const auto name_form = DirectoryForm(dos_name);
      if (name_form && MatchesDirectoryForm(*name_form, *form)) {
        search.candidates.push_back({dos_name, host});
      }
    };
    // A subdirectory lists itself and its parent first, as DOS keeps them.
    if (location.components.size() > 1 && (mask & attr::kDirectory)) {
      offer(".", location.parent());
      offer("..", location.host_dirs[location.host_dirs.size() - 2]);
    }
    int host_errno = 0;
    const auto listing = ListHostDirectory(location.parent(), host_errno);
    if (host_errno != 0) {
      return k.HostError(host_errno, location.drive, false, DosError::kPathNotFound);
    }
    for (const ListedEntry& entry : listing)
      offer(entry.dos_name, location.parent() / entry.host_name);

    const uint32_t id = k.RememberSearch(std::move(search));
    const DosStatus status = k.StepSearch(id, 0, *form, mask);
    if (status.error() == DosError::kNoMoreFiles && !HasWildcards(location.name)) {
      return DosError::kFileNotFound;
    }
    return status;
  });
}

DosStatus DosKernel::FindNext() {
  Impl& k = *impl_;
  k.Enter();
  return k.Guarded([&]() -> DosStatus {
    const FindRecord& record = *k.area;
    const uint32_t id = GetDword(record, kStateSearchId);
    const auto it = k.searches.find(id);
    if (it == k.searches.end()) return DosError::kNoMoreFiles;
    k.CheckDriveReady(it->second.drive, false);
    const std::string pattern(record.begin() + kStatePattern, record.begin() + kStatePattern + 11);
    const uint32_t next =
        GetWord(record, kStateIndex) | (uint32_t{GetWord(record, kStateIndexHigh)} << 16);
    return k.StepSearch(id, next, pattern, record[kStateMask]);
  });
}

}  // namespace quillbex::pc
