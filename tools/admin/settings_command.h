#pragma once

// The settings block inside the program file QUILLBEX.EXE: the longest first and last name
// and the earliest date the logon program accepts.

#include <filesystem>
#include <optional>

#include "admin/command_table.h"
#include "admin/io.h"
#include "logon/date_check.h"

namespace quillbex::admin {

struct EarliestDate {
  int month = 0;
  int day = 0;
  int year = 0;
};

struct SettingsChange {
  std::optional<int> max_first;  // 0-255
  std::optional<int> max_last;   // 0-255
  std::optional<EarliestDate> earliest;
  bool force = false;  // a value that refuses every logon written all the same (with a warning)
};

// The logon program takes no date after its latest year, so an earliest date after that year
// would refuse every logon.
inline constexpr int kLatestEarliestYear = logon::kLatestYear;

// A real date written MM-DD-YYYY (one or two digits for month and day) with a year of
// 1980-2050; std::nullopt otherwise.
std::optional<EarliestDate> ParseEarliestDate(std::string_view text);

// Prints the five settings, one a line: MaxFirstLen, MaxLastLen, MinMonth, MinDay, MinYear
// and their values. A missing file is kExitUsage; one too short to hold the block,
// kExitRefused.
int RunSettingsShow(const Io& io, const std::filesystem::path& program_file);

// Writes the settings given and leaves every other byte. A missing file is made as a new drive
// has it: zero bytes holding the block, every value not given as a new program file has it
// (settings_block::kDefaults), as is every value a short file does not reach. A value
// that would refuse every logon (a longest name of 0, an earliest date after today) is
// refused (kExitRefused) unless `change.force`, and then warned of. The file keeps its mode
// and DOS attributes.
int RunSettingsWrite(const Io& io, const std::filesystem::path& program_file,
                     const SettingsChange& change);

// settings.
void AddSettingsCommand(CommandTable& table);

}  // namespace quillbex::admin
