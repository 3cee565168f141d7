// The settings block of the program file and the administrator's settings command over it. The
// input is the program file's bytes; its first bytes also choose new settings. Properties:
// reading the block and writing the same values back changes no byte; writing new values
// changes only the block's bytes (extending a short file with zeros) and reads back as
// written; `settings FILE` shows exactly the values read, or refuses a file too short for the
// block with status 1; `settings FILE --max-first ... --earliest ...` leaves the file as the
// block writer would, a value that refuses every logon (a length of 0, a date after today)
// only with --force; an earliest date is taken only when it is a real date of 1980-2050, and
// then it reads back from its own writing.

#include <cstdint>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "admin/admin_app.h"
#include "admin/admin_error.h"
#include "admin/settings_command.h"
#include "logon/settings_block.h"
#include "support/fuzz_check.h"
#include "support/scratch.h"

namespace fs = std::filesystem;
namespace block = quillbex::logon::settings_block;
using namespace quillbex;

namespace {

struct AdminResult {
  int status;
  std::string out;
};

AdminResult RunAdmin(std::vector<std::string> arguments) {
  std::istringstream in;
  std::ostringstream out, err;
  const admin::Io io{in, out, err};
  std::vector<const char*> argv = {"quillbex-admin"};
  for (const std::string& word : arguments) argv.push_back(word.c_str());
  const int status = admin::RunAdmin(static_cast<int>(argv.size()), argv.data(), io);
  return {status, out.str()};
}

std::string Shown(const block::Values& v) {
  std::ostringstream text;
  text << "MaxFirstLen " << int{v.max_first_length} << "\nMaxLastLen " << int{v.max_last_length}
       << "\nMinMonth " << int{v.min_month} << "\nMinDay " << int{v.min_day} << "\nMinYear "
       << v.min_year << "\n";
  return text.str();
}

void CheckBlock(const std::string& bytes, const block::Values& wanted) {
  if (bytes.size() >= block::kEnd) {
    std::string same = bytes;
    block::Write(same, block::Read(bytes));
    FUZZ_CHECK(same == bytes, "writing back the values read changes the file");
  }
  std::string changed = bytes;
  block::Write(changed, wanted);
  FUZZ_CHECK(changed.size() == std::max(bytes.size(), block::kEnd), "the block changes the size");
  FUZZ_CHECK(block::Read(changed) == wanted, "the values written do not read back");
  for (size_t i = 0; i < changed.size(); ++i) {
    const bool in_block = i == block::kMaxFirstLen || i == block::kMaxLastLen ||
                          i == block::kMinMonth || i == block::kMinDay || i == block::kMinYear ||
                          i == block::kMinYear + 1;
    const char before = i < bytes.size() ? bytes[i] : '\0';
    FUZZ_CHECK(in_block || changed[i] == before, "a byte outside the block changed");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  auto at = [&](size_t i) { return i < size ? data[i] : uint8_t{0}; };
  const block::Values wanted{at(0), at(1), at(2), at(3), static_cast<int16_t>(at(4) | at(5) << 8)};
  CheckBlock(bytes, wanted);

  const fs::path file = fuzz::ScratchRoot() / "QUILLBEX.EXE";
  fuzz::WriteHostFile(file, bytes);
  const AdminResult shown = RunAdmin({"settings", file.string()});
  if (bytes.size() >= block::kEnd) {
    FUZZ_CHECK(shown.status == admin::kExitSuccess && shown.out == Shown(block::Read(bytes)),
               "settings shows other values than the block holds");
  } else {
    FUZZ_CHECK(shown.status == admin::kExitRefused && shown.out.empty(),
               "settings does not refuse a file too short for the block");
  }

  // The date text: up to 16 bytes after the first six, cut at a zero byte as an argument is.
  std::string date_text = bytes.substr(std::min<size_t>(6, size), 16);
  date_text = date_text.substr(0, date_text.find('\0'));
  const std::optional<admin::EarliestDate> date = admin::ParseEarliestDate(date_text);
  if (date) {
    char text[32];
    std::snprintf(text, sizeof text, "%02d-%02d-%04d", date->month, date->day, date->year);
    const auto again = admin::ParseEarliestDate(text);
    FUZZ_CHECK(again && again->month == date->month && again->day == date->day &&
                   again->year == date->year && date->year >= 1980 && date->year <= 2050,
               "an earliest date does not read back from its own writing");
  }

  const std::vector<std::string> args{"settings",    file.string(),
                                      "--max-first", std::to_string(wanted.max_first_length),
                                      "--max-last",  std::to_string(wanted.max_last_length),
                                      "--earliest",  date_text};
  std::string expected = bytes;
  if (date) {
    // A value that refuses every logon is written only when forced.
    const std::time_t now = std::time(nullptr);
    std::tm today{};
    localtime_r(&now, &today);
    const bool refuses_every_logon =
        wanted.max_first_length == 0 || wanted.max_last_length == 0 ||
        std::tuple{date->year, date->month, date->day} >
            std::tuple{today.tm_year + 1900, today.tm_mon + 1, today.tm_mday};
    if (refuses_every_logon) {
      FUZZ_CHECK(RunAdmin(args).status == admin::kExitRefused,
                 "settings writes a value that refuses every logon unforced");
      FUZZ_CHECK(fuzz::ReadHostFile(file) == bytes, "a refused settings command changed the file");
    }
    std::vector<std::string> forced = args;
    forced.push_back("--force");
    const AdminResult written = RunAdmin(refuses_every_logon ? forced : args);
    block::Write(expected, {wanted.max_first_length, wanted.max_last_length,
                            static_cast<uint8_t>(date->month), static_cast<uint8_t>(date->day),
                            static_cast<int16_t>(date->year)});
    FUZZ_CHECK(written.status == admin::kExitSuccess, "settings refuses good settings");
    FUZZ_CHECK(fuzz::ReadHostFile(file) == expected,
               "settings writes other bytes than the block would");
  } else {
    const AdminResult written = RunAdmin(args);
    FUZZ_CHECK(written.status == admin::kExitUsage, "settings takes a date that is no date");
    FUZZ_CHECK(fuzz::ReadHostFile(file) == bytes, "a refused settings command changed the file");
  }
  return 0;
}
