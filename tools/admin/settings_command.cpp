#include "admin/settings_command.h"

#include <charconv>
#include <cstdint>
#include <ctime>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "admin/admin_error.h"
#include "admin/calendar.h"
#include "admin/host_files.h"
#include "admin/input_file.h"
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

namespace {

// A program file is rewritten whole: one larger than this is no program file of the logon
// program's drive, and is left alone.
constexpr std::size_t kMaxProgramFile = 16 * 1024 * 1024;

// The values of the settings block: those of the bytes the file holds, and for a field
// beyond its end (or a missing file) those of a new program file.
block::Values ValuesWithDefaults(const std::string& data, bool exists) {
  std::string full = data;
  if (full.size() < block::kEnd) full.resize(block::kEnd, '\0');
  block::Values values = block::Read(full);
  const block::Values fresh = block::kDefaults;
  const auto reaches = [&](std::size_t offset, std::size_t size) {
    return exists && data.size() >= offset + size;
  };
  if (!reaches(block::kMaxFirstLen, 1)) values.max_first_length = fresh.max_first_length;
  if (!reaches(block::kMaxLastLen, 1)) values.max_last_length = fresh.max_last_length;
  if (!reaches(block::kMinMonth, 1)) values.min_month = fresh.min_month;
  if (!reaches(block::kMinDay, 1)) values.min_day = fresh.min_day;
  if (!reaches(block::kMinYear, 2)) values.min_year = fresh.min_year;
  return values;
}

std::tuple<int, int, int> Today() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  return {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday};
}

}  // namespace

int RunSettingsShow(const Io& io, const std::filesystem::path& program_file) {
  const std::string data = InputFile::Open(program_file).ReadPrefix(block::kEnd);
  if (data.size() < block::kEnd) {
    throw AdminError(kExitRefused, program_file.string() + " holds " + std::to_string(data.size()) +
                                       " bytes, too few for the settings block (" +
                                       std::to_string(block::kEnd) + ")");
  }
  const block::Values values = block::Read(data);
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
  const std::optional<InputFile> file = InputFile::OpenIfExists(program_file);
  // A new program file is laid out as a new drive has it.
  std::string data = file ? file->ReadAtMost(kMaxProgramFile, "a program file")
                          : std::string(block::kProgramFileSize, '\0');
  block::Values values = ValuesWithDefaults(data, file.has_value());
  if (change.max_first) values.max_first_length = static_cast<uint8_t>(*change.max_first);
  if (change.max_last) values.max_last_length = static_cast<uint8_t>(*change.max_last);
  if (change.earliest) {
    values.min_month = static_cast<uint8_t>(change.earliest->month);
    values.min_day = static_cast<uint8_t>(change.earliest->day);
    values.min_year = static_cast<int16_t>(change.earliest->year);
  }
  std::vector<std::string> refusals;
  for (const auto& [limit, which] :
       {std::pair{change.max_first, "first"}, std::pair{change.max_last, "last"}}) {
    if (limit == 0) {
      refusals.push_back(std::string("a longest ") + which +
                         " name of 0 characters refuses every " + which + " name but a pass-name");
    }
  }
  if (change.earliest) {
    const auto [year, month, day] = Today();
    const auto& e = *change.earliest;
    if (std::tuple{e.year, e.month, e.day} > std::tuple{year, month, day}) {
      refusals.push_back("an earliest date after today refuses every logon until that day");
    }
  }
  if (!refusals.empty() && !change.force) {
    for (const std::string& refusal : refusals) io.Message("settings: " + refusal);
    throw AdminError(kExitRefused, program_file.string() +
                                       " is left as it was (--force writes such a value all the "
                                       "same)");
  }
  for (const std::string& refusal : refusals) io.Warning(refusal);
  block::Write(data, values);
  ReplaceFile(
      program_file, data,
      {.mode = ModeToKeep(program_file), .dos_attributes = pc::ReadHostAttributes(program_file)});
  return kExitSuccess;
}

namespace {

struct SettingsArguments {
  std::string file;
  int max_first = 0;
  int max_last = 0;
  std::string earliest;
  bool show = false;
  bool force = false;
};

}  // namespace

void AddSettingsCommand(CommandTable& table) {
  auto args = std::make_shared<SettingsArguments>();
  auto* settings = AddCommand(
      table.App(), "settings", "Show or write the settings block of QUILLBEX.EXE",
      "Shows or writes the settings block of the program file QUILLBEX.EXE: the longest first "
      "name (offset 204), the longest last name (209) and the earliest date (month 447, day "
      "463, year 479-480). Without a setting to write it shows them. A program file that does "
      "not exist yet is made as a new drive has it, every value not given as there (names "
      "up to 15 and 20 letters, earliest date 01-01-2025); a short one is extended likewise. "
      "A value that would refuse every logon (a longest name of 0, an earliest date after "
      "today) is refused unless --force is given.",
      "  quillbex-admin settings QUILLBEX.EXE --max-first 12 --earliest 01-01-2026");
  settings->add_option("FILE", args->file, "The program file (QUILLBEX.EXE)")->required();
  auto* max_first = settings->add_option("--max-first", args->max_first, "Longest first name")
                        ->check(CLI::Range(0, 255));
  auto* max_last = settings->add_option("--max-last", args->max_last, "Longest last name")
                       ->check(CLI::Range(0, 255));
  auto* earliest = settings->add_option(
      "--earliest", args->earliest,
      "Earliest date accepted, MM-DD-YYYY (1980-" + std::to_string(kLatestEarliestYear) + ")");
  auto* show = settings->add_flag("--show", args->show, "Show the settings (the default)");
  auto* force = settings->add_flag("--force", args->force,
                                   "Write a value that refuses every logon all the same");
  show->excludes(max_first)->excludes(max_last)->excludes(earliest)->excludes(force);
  table.Add(settings, [args, max_first, max_last, earliest](const Io& io) {
    if (max_first->count() == 0 && max_last->count() == 0 && earliest->count() == 0) {
      return RunSettingsShow(io, ResolveDosFile(args->file));
    }
    RefuseToWriteThroughLink(args->file);
    SettingsChange change;
    change.force = args->force;
    if (max_first->count() > 0) change.max_first = args->max_first;
    if (max_last->count() > 0) change.max_last = args->max_last;
    if (earliest->count() > 0) {
      change.earliest = ParseEarliestDate(args->earliest);
      if (!change.earliest) {
        io.Message("settings: --earliest " + args->earliest +
                   " is not a real date MM-DD-YYYY with a year of 1980-" +
                   std::to_string(kLatestEarliestYear));
        return kExitUsage;
      }
    }
    return RunSettingsWrite(io, ResolveDosFile(args->file), change);
  });
}

}  // namespace quillbex::admin
