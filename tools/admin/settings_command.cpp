#include "admin/settings_command.h"

#include <charconv>
#include <cstdint>
#include <string>

#include "admin/admin_error.h"
#include "admin/host_files.h"
#include "pc/host_attributes.h"

namespace quillbex::admin {

namespace {

// Offsets from the file's first byte.
constexpr std::size_t kMaxFirstLenOffset = 204;
constexpr std::size_t kMaxLastLenOffset = 209;
constexpr std::size_t kMinMonthOffset = 447;
constexpr std::size_t kMinDayOffset = 463;
constexpr std::size_t kMinYearOffset = 479;  // signed 16-bit, low byte first
constexpr std::size_t kBlockEnd = kMinYearOffset + 2;

uint8_t ByteAt(const std::string& data, std::size_t offset) {
  return static_cast<uint8_t>(data[offset]);
}

bool IsLeapYear(int year) { return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0); }

int DaysInMonth(int month, int year) {
  static constexpr int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return month == 2 && IsLeapYear(year) ? 29 : kDays[month - 1];
}

// The digits of one date field, or -1.
int Field(std::string_view text, std::size_t min_digits, std::size_t max_digits) {
  if (text.size() < min_digits || text.size() > max_digits) return -1;
  int value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  return error == std::errc() && end == text.data() + text.size() ? value : -1;
}

}  // namespace

std::optional<EarliestDate> ParseEarliestDate(std::string_view text) {
  const std::size_t first_dash = text.find('-');
  const std::size_t second_dash = text.find('-', first_dash + 1);
  if (first_dash == std::string_view::npos || second_dash == std::string_view::npos) {
    return std::nullopt;
  }
  EarliestDate date;
  date.month = Field(text.substr(0, first_dash), 1, 2);
  date.day = Field(text.substr(first_dash + 1, second_dash - first_dash - 1), 1, 2);
  date.year = Field(text.substr(second_dash + 1), 4, 4);
  if (date.year < 1980 || date.year > 2099 || date.month < 1 || date.month > 12 || date.day < 1 ||
      date.day > DaysInMonth(date.month, date.year)) {
    return std::nullopt;
  }
  return date;
}

int RunSettingsShow(const Io& io, const std::filesystem::path& program_file) {
  const std::string data = ReadExistingFile(program_file);
  if (data.size() < kBlockEnd) {
    throw AdminError(kExitRefused, program_file.string() + " holds " + std::to_string(data.size()) +
                                       " bytes, too few for the settings block (481)");
  }
  const int min_month = ByteAt(data, kMinMonthOffset);
  const auto min_year =
      static_cast<int16_t>(ByteAt(data, kMinYearOffset) | (ByteAt(data, kMinYearOffset + 1) << 8));
  io.out << "MaxFirstLen " << int{ByteAt(data, kMaxFirstLenOffset)} << '\n'
         << "MaxLastLen " << int{ByteAt(data, kMaxLastLenOffset)} << '\n'
         << "MinMonth " << min_month << '\n'
         << "MinDay " << int{ByteAt(data, kMinDayOffset)} << '\n'
         << "MinYear " << min_year << '\n';
  if (min_month == 0) {
    io.Message("no earliest date is set (MinMonth 0): the logon program takes 08-14-1990");
  }
  return kExitSuccess;
}

int RunSettingsWrite(const Io& io, const std::filesystem::path& program_file,
                     const SettingsChange& change) {
  std::string data = ReadFileIfExists(program_file).value_or(std::string());
  if (data.size() < kBlockEnd) data.resize(kBlockEnd, '\0');
  if (change.max_first) data[kMaxFirstLenOffset] = static_cast<char>(*change.max_first);
  if (change.max_last) data[kMaxLastLenOffset] = static_cast<char>(*change.max_last);
  if (change.earliest) {
    data[kMinMonthOffset] = static_cast<char>(change.earliest->month);
    data[kMinDayOffset] = static_cast<char>(change.earliest->day);
    data[kMinYearOffset] = static_cast<char>(change.earliest->year & 0xFF);
    data[kMinYearOffset + 1] = static_cast<char>(change.earliest->year >> 8);
  }
  for (const auto& [limit, which] :
       {std::pair{change.max_first, "first"}, std::pair{change.max_last, "last"}}) {
    if (limit == 0) {
      io.Warning(std::string("a longest ") + which + " name of 0 characters refuses every " +
                 which + " name but a pass-name");
    }
  }
  ReplaceFile(
      program_file, data,
      {.mode = ModeToKeep(program_file), .dos_attributes = pc::ReadHostAttributes(program_file)});
  return kExitSuccess;
}

}  // namespace quillbex::admin
