/*
 * Shows or changes the settings block held in the bytes of a program file, and parses the date
 * that can be put there. Both commands load the whole file into a string and decode the block with
 * block::Read. Writing overlays only the settings given, encodes the block back into the same
 * string and replaces the file. Showing refuses a file too short for the block, while writing
 * extends it.
 */
#include "admin/settings_command.h"

#include <charconv>
#include <cstdint>
#include <string>

#include "admin/admin_error.h"
#include "admin/calendar.h"
#include "admin/host_files.h"
#include "logon/settings_block.h"
#include "pc/kernel/host_attributes.h"

namespace quillbex::admin {

namespace {

namespace block = logon::settings_block;

// The digits of one date field, or -1.
int Field(std::string_view text, std::size_t min_digits, std::size_t max_digits) {
  if (text.size() < min_digits || text.size() > max_digits) return -1;
  int value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // The number must reach the end of the text, so "1a" gives -1 although it starts with a digit.
  return error == std::errc() && end == text.data() + text.size() ? value : -1;
}

}  // namespace

std::optional<EarliestDate> ParseEarliestDate(std::string_view text) {
  const std::size_t first_dash = text.find('-');
  // Without a first dash, npos + 1 wraps to 0 and this search is harmless; the check below then
  // refuses the text.
  const std::size_t second_dash = text.find('-', first_dash + 1);
  if (first_dash == std::string_view::npos || second_dash == std::string_view::npos) {
    return std::nullopt;
  }
  EarliestDate date;
  date.month = Field(text.substr(0, first_dash), 1, 2);
  // For "8-14-1990" the dashes are at 1 and 4, so the day is the 2 characters from position 2,
  // "14".
  date.day = Field(text.substr(first_dash + 1, second_dash - first_dash - 1), 1, 2);
  date.year = Field(text.substr(second_dash + 1), 4, 4);
  if (date.year < 1980 || date.year > kLatestEarliestYear ||
      !IsCalendarDate(date.year, date.month, date.day)) {
    return std::nullopt;
  }
  return date;
}

int RunSettingsShow(const Io& io, const std::filesystem::path& program_file) {
  const std::string data = ReadExistingFile(program_file);
  if (data.size() < block::kEnd) {
    throw AdminError(kExitRefused, program_file.string() + " holds " + std::to_string(data.size()) +
                                       " bytes, too few for the settings block (" +
                                       std::to_string(block::kEnd) + ")");
  }
  const block::Values values = block::Read(data);
  // The braces turn one-byte settings into int, because a stream prints a uint8_t as a character.
  io.out << "MaxFirstLen " << int{values.max_first_length} << '\n'
         << "MaxLastLen " << int{values.max_last_length} << '\n'
         << "MinMonth " << int{values.min_month} << '\n'
         << "MinDay " << int{values.min_day} << '\n'
         << "MinYear " << values.min_year << '\n';
  if (values.min_month == 0) {
    io.Message("no earliest date is set (MinMonth 0): the logon program takes 08-14-1990");
  }
  return kExitSuccess;
}

int RunSettingsWrite(const Io& io, const std::filesystem::path& program_file,
                     const SettingsChange& change) {
  std::string data = ReadFileIfExists(program_file).value_or(std::string());
  // A missing file starts as the empty string here, so its whole block is zero bytes before the
  // changes are laid over it.
  if (data.size() < block::kEnd) data.resize(block::kEnd, '\0');
  block::Values values = block::Read(data);
  // The casts rely on the 0-255 range stated in SettingsChange; 256 would be stored as 0.
  if (change.max_first) values.max_first_length = static_cast<uint8_t>(*change.max_first);
  if (change.max_last) values.max_last_length = static_cast<uint8_t>(*change.max_last);
  if (change.earliest) {
    values.min_month = static_cast<uint8_t>(change.earliest->month);
    values.min_day = static_cast<uint8_t>(change.earliest->day);
    values.min_year = static_cast<int16_t>(change.earliest->year);
  }
  block::Write(data, values);
  for (const auto& [limit, which] :
       {std::pair{change.max_first, "first"}, std::pair{change.max_last, "last"}}) {
    // An empty optional never equals 0, so the warning comes only for a limit given as 0 in this
    // change, not for one already in the file.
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
