#include "admin/verify_command.h"

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "admin/admin_error.h"
#include "admin/data_file_checks.h"
#include "admin/host_files.h"
#include "admin/text_lines.h"
#include "pc/host_attributes.h"
#include "protect/protected_file.h"
#include "protect/protected_line.h"

namespace quillbex::admin {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kHiddenLogName = "LOG.ON";
constexpr std::string_view kPlainLogName = "LOGONS.LOG";
constexpr std::string_view kLineEnd = "\r\n";
constexpr std::size_t kLinesPerRecord = 2;

struct Log {
  bool present = false;
  std::string data;
};

Log LoadLog(const fs::path& directory, std::string_view dos_name) {
  const auto path = FindDosName(directory, dos_name);
  if (!path) return {};
  return {true, ReadExistingFile(*path)};
}

// Up to two lines of the hidden log from `offset` on, restored for showing.
std::vector<std::string> HiddenRecordAt(std::string_view data, std::size_t offset) {
  std::vector<std::string> shown;
  for (const std::string& line : protect::SplitProtectedLines(data.substr(offset))) {
    if (shown.size() == kLinesPerRecord) break;
    const auto text = protect::RestoreLine(line);
    shown.push_back(text ? Quoted(*text) : "(corrupt line)");
  }
  return shown;
}

std::vector<std::string> PlainRecordAt(const std::vector<std::string>& lines, std::size_t first) {
  std::vector<std::string> shown;
  for (std::size_t i = first; i < lines.size() && i < first + kLinesPerRecord; ++i) {
    shown.push_back(Quoted(lines[i]));
  }
  return shown;
}

void ShowVersion(const Io& io, std::string_view log_name, const std::vector<std::string>& lines) {
  static constexpr const char* kLineNames[kLinesPerRecord] = {"name line", "accessed line"};
  for (std::size_t i = 0; i < kLinesPerRecord; ++i) {
    io.out << "  " << log_name << ' ' << kLineNames[i] << ": "
           << (i < lines.size() ? lines[i] : "(none)") << '\n';
  }
}

// The data files whose DOS attributes the logon program reads.
constexpr std::string_view kAttributeFiles[] = {"ACC.ESS", "PASS.WRD", kHiddenLogName,
                                                kPlainLogName};

// A file whose user.DOSATTRIB cannot be read is taken by the logon program as one without
// attributes: a read-only log is then written to, a hidden file found by every search.
void WarnOfUnreadableAttributes(const Io& io, const fs::path& directory) {
  for (const std::string_view name : kAttributeFiles) {
    const auto path = FindDosName(directory, name);
    if (path && pc::ReadStoredDosAttributes(*path).unreadable()) {
      io.Warning(path->string() + ": its DOS attributes (" + pc::kDosAttributeName +
                 ") cannot be read; the logon program takes it as a file without attributes");
    }
  }
}

}  // namespace

int RunVerify(const Io& io, const fs::path& directory) {
  std::error_code error;
  if (!fs::is_directory(directory, error)) {
    throw AdminError(kExitUsage, directory.string() + ": no such directory");
  }
  WarnAboutDataFiles(io, directory);
  WarnOfUnreadableAttributes(io, directory);
  Log hidden = LoadLog(directory, kHiddenLogName);
  const Log plain = LoadLog(directory, kPlainLogName);
  if (!hidden.present && !plain.present) {
    io.out << "0 records agree\n";
    return kExitSuccess;
  }
  if (!hidden.data.empty() && hidden.data.back() == '\x1A') hidden.data.pop_back();

  const std::vector<std::string> plain_lines = SplitDosTextLines(plain.data);
  std::size_t agreed = 0;
  std::size_t offset = 0;
  std::size_t first_line = 0;
  for (; first_line < plain_lines.size(); first_line += kLinesPerRecord) {
    if (first_line + kLinesPerRecord > plain_lines.size()) break;  // a record without its end
    std::string expected;
    for (std::size_t i = first_line; i < first_line + kLinesPerRecord; ++i) {
      expected += protect::ProtectLine(plain_lines[i]);
      expected += kLineEnd;
    }
    if (hidden.data.compare(offset, expected.size(), expected) != 0) break;
    offset += expected.size();
    ++agreed;
  }
  const bool plain_done = first_line >= plain_lines.size();
  const bool hidden_done = offset >= hidden.data.size();
  io.out << agreed << (agreed == 1 ? " record agrees\n" : " records agree\n");
  if (plain_done && hidden_done && hidden.present && plain.present) return kExitSuccess;

  for (const auto& [present, name] :
       {std::pair{hidden.present, kHiddenLogName}, std::pair{plain.present, kPlainLogName}}) {
    if (!present) io.out << name << " is missing from " << directory.string() << '\n';
  }
  const std::size_t record = agreed + 1;
  if (plain_done && hidden_done) return kExitRefused;
  if (first_line + kLinesPerRecord > plain_lines.size() && !plain_done) {
    io.out << "record " << record << " has no accessed line in " << kPlainLogName << '\n';
  } else if (hidden_done) {
    io.out << "record " << record << " is missing from " << kHiddenLogName << '\n';
  } else if (plain_done) {
    io.out << "record " << record << " is missing from " << kPlainLogName << '\n';
  } else {
    io.out << "record " << record << " differs\n";
  }
  if (!plain_done) ShowVersion(io, kPlainLogName, PlainRecordAt(plain_lines, first_line));
  if (!hidden_done) ShowVersion(io, kHiddenLogName, HiddenRecordAt(hidden.data, offset));
  return kExitRefused;
}

}  // namespace quillbex::admin
