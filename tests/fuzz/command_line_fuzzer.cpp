// The command line and the texts it carries: the input's lines are the arguments, and the whole
// input is also tried as a --clock text and a --cwd text. Properties: parsing never throws
// past its caller and ends in a run, or in help or version text (status 0), or in a usage
// error with its message (status 2); a run's drives, DOS directory and clock are canonical
// (an upper-case drive letter, a directory "\" or "\PART..." without ".", "..", "/" or
// small letters, a real date from 1980 to 2099); and each of these texts written out again
// parses to the same value.

#include <cctype>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "host/options.h"
#include "support/fuzz_check.h"

using namespace quillbex;

namespace {

std::string ClockText(const pc::DosDateTime& t) {
  char text[64];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", t.year, t.month, t.day, t.hour,
                t.minute, t.second);
  return text;
}

void CheckClock(const pc::DosDateTime& t) {
  const std::chrono::year_month_day date{std::chrono::year{t.year},
                                         std::chrono::month{static_cast<unsigned>(t.month)},
                                         std::chrono::day{static_cast<unsigned>(t.day)}};
  FUZZ_CHECK(date.ok() && t.year >= 1980 && t.year <= 2099, "a clock date that is no real date");
  FUZZ_CHECK(t.hour >= 0 && t.hour <= 23 && t.minute >= 0 && t.minute <= 59 && t.second >= 0 &&
                 t.second <= 59 && t.hundredths == 0,
             "a clock time out of range");
  std::optional<pc::DosDateTime> again;
  try {
    again = host::ParseClock(ClockText(t));
  } catch (const host::UsageError&) {
  }
  FUZZ_CHECK(again == t, "a clock written out does not parse to the same time");
}

void CheckDosDirectory(char drive, const std::string& directory) {
  FUZZ_CHECK(drive >= 'A' && drive <= 'Z', "a drive that is no upper-case letter");
  FUZZ_CHECK(directory.starts_with('\\') && (directory == "\\" || !directory.ends_with('\\')),
             "a directory that does not start at the root or ends in a backslash");
  FUZZ_CHECK(
      directory.find('/') == std::string::npos && directory.find("\\\\") == std::string::npos,
      "a directory with a slash or an empty part");
  std::istringstream parts(directory.substr(1));
  for (std::string part; std::getline(parts, part, '\\');) {
    FUZZ_CHECK(part != "." && part != "..", "a directory with a . or .. part");
  }
  for (const char c : directory) {
    FUZZ_CHECK(!std::islower(static_cast<unsigned char>(c)), "a directory with a small letter");
  }
  char drive_again = 0;
  std::string directory_again;
  try {
    host::ParseDosDirectory(std::string(1, drive) + ":" + directory, drive_again, directory_again);
  } catch (const host::UsageError&) {
    FUZZ_CHECK(false, "a directory written out is refused");
  }
  FUZZ_CHECK(drive_again == drive && directory_again == directory,
             "a directory written out parses to another");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string input(reinterpret_cast<const char*>(data), size);

  std::vector<std::string> arguments;
  std::istringstream lines(input);
  for (std::string line; std::getline(lines, line);) arguments.push_back(line);
  const host::CommandLine result = host::ParseCommandLine(arguments);
  if (result.options) {
    const host::Options& options = *result.options;
    FUZZ_CHECK(result.exit_status == 0 && result.error.empty(), "a run with an error");
    for (const auto& [letter, directory] : options.drives) {
      FUZZ_CHECK(letter >= 'A' && letter <= 'Z', "a drive that is no upper-case letter");
      FUZZ_CHECK(!directory.empty(), "a drive without a directory");
    }
    CheckDosDirectory(options.cwd_drive, options.cwd_directory);
    if (options.clock) CheckClock(*options.clock);
  } else if (result.exit_status == 0) {
    FUZZ_CHECK(!result.output.empty() && result.error.empty(), "status 0 without help or version");
  } else {
    FUZZ_CHECK(result.exit_status == host::kUsageExitStatus, "an undocumented exit status");
    FUZZ_CHECK(result.error.starts_with("quillbex: ") && result.error.ends_with('\n'),
               "a usage error without its message");
  }

  // A refusal is a UsageError; what is accepted is checked outside the try, so that a check's
  // own parse cannot be mistaken for the refusal.
  std::optional<pc::DosDateTime> clock;
  try {
    clock = host::ParseClock(input);
  } catch (const host::UsageError&) {
  }
  if (clock) CheckClock(*clock);
  char drive = 0;
  std::string directory;
  try {
    host::ParseDosDirectory(input, drive, directory);
  } catch (const host::UsageError&) {
    drive = 0;
  }
  if (drive != 0) CheckDosDirectory(drive, directory);
  return 0;
}
