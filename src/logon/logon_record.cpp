#include "logon/logon_record.h"

#include <array>
#include <cmath>
#include <string>
#include <string_view>

#include "dos/system_values.h"
#include "logon/code_locations.h"
#include "logon/data_file.h"
#include "logon/data_file_names.h"
#include "logon/door_report.h"
#include "logon/protected_text.h"

namespace quillbex::logon {
namespace {

constexpr int kDateBufferLength = 30;

// Names packed into one run of letters, with the length and the start of each.
template <size_t kCount>
struct PackedNames {
  std::string_view letters;
  std::array<int, kCount> lengths;
  std::array<int, kCount> starts;

  std::string_view Name(int index) const {
    return letters.substr(static_cast<size_t>(starts[index]), static_cast<size_t>(lengths[index]));
  }
};

// Day-name stems, Sunday first: the long form adds "day".
constexpr PackedNames<7> kDayStems{
    "SunMonTuesWednesThursFriSatur", {3, 3, 4, 6, 5, 3, 5}, {0, 3, 6, 10, 16, 21, 24}};
constexpr PackedNames<12> kMonthNames{
    "JanuaryFebruaryMarchAprilMayJuneJulyAugustSeptemberOctoberNovemberDecember",
    {7, 8, 5, 5, 3, 4, 4, 6, 9, 7, 8, 8},
    {0, 7, 15, 20, 25, 28, 32, 36, 42, 51, 58, 66}};

bool SameDate(const pc::DosDate& a, const pc::DosDate& b) {
  return a.year == b.year && a.month == b.month && a.day == b.day && a.weekday == b.weekday;
}

// Appends the record to both logs, whole or not at all. Both are locked while open, the plain
// log first: its lock also covers LOG.ON's attribute changes, so that a station sharing the
// data directory never hides LOG.ON again between another's unhiding and opening it. A log
// whose last line was cut short gets its line end first. A record that cannot be written
// whole (a full disk, a failing one) is taken back from both logs before the error goes on to
// the report, and LOG.ON gets its attributes back.
void AppendRecord(ProgramContext& context, const Text& name_line, const Text& accessed_line) {
  const Text hidden_log = context.state.DataDir + data_file::kHiddenLog;
  const Text plain_log = context.state.DataDir + data_file::kPlainLog;
  const dos::PathArgument hidden_path(hidden_log);
  dos::FileServices& services = context.file_services;
  dos::Files& files = context.files;

  files.OpenFile(plain_log, kPlainLogFile, dos::FileMode::kAppend);
  int16_t hidden_attributes = kProtectedAttributes;
  bool hidden_existed = false;
  try {
    // A query that could not look tells nothing of LOG.ON: taken as "none yet", the take-back
    // would leave an existing one unhidden.
    const int16_t queried = services.GetAttributes(hidden_path, hidden_attributes);
    hidden_existed = dos::IsYes(queried);
    const auto query_error = static_cast<pc::DosError>(static_cast<uint16_t>(queried));
    if (!hidden_existed && !pc::SaysNoSuchEntry(query_error)) dos::RaiseFor(query_error);
    services.SetAttributes(hidden_path, kNormalAttributes);
    files.OpenFile(hidden_log, kHiddenLogFile, dos::FileMode::kAppendAtEnd);
    files.EndLastLine(kHiddenLogFile);
    files.EndLastLine(kPlainLogFile);
    files.WriteFileLine(kHiddenLogFile, ProtectText(name_line));
    files.WriteFileLine(kPlainLogFile, name_line);
    files.WriteFileLine(kPlainLogFile, accessed_line);
    files.WriteFileLine(kHiddenLogFile, ProtectText(accessed_line));
    files.CommitAppends();
  } catch (...) {
    files.TakeBackAppends();
    if (hidden_existed) SetDataFileAttributes(context, hidden_log, hidden_attributes);
    throw;
  }
  HideDataFile(context, hidden_log);
  files.CloseAllFiles();
}

}  // namespace

Text TwelveHourTime(const Text& time) {
  const auto hour = static_cast<int16_t>(std::lround(dos::NumberValue(time)));
  int16_t shown = hour;
  const char* suffix = " AM";
  if (hour == 0) {
    shown = 12;
  } else if (hour == 12) {
    suffix = " PM";
  } else if (hour > 12) {
    shown = static_cast<int16_t>(hour - 12);
    suffix = " PM";
  }
  return console::Console::NumberText(shown) + time.Mid(3, 3) + suffix;
}

void DateText(Text& buffer, int16_t& length, int16_t form_flag, const pc::DosDate& date) {
  if (buffer.Length() < kDateBufferLength) {
    length = 0;
    return;
  }
  const std::string_view stem = kDayStems.Name(date.weekday);
  const std::string_view month = kMonthNames.Name(date.month - 1);
  std::string text;
  if (form_flag == kLongDateForm) {
    text.append(stem).append("day, ").append(month);
  } else {
    text.append(stem.substr(0, 3)).append(", ").append(month.substr(0, 3));
  }
  text.append(" ").append(std::to_string(date.day)).append(", ").append(std::to_string(date.year));
  length = static_cast<int16_t>(text.size());
  buffer = Text(text) + buffer.Mid(length + 1);
}

void DateText(pc::Machine& machine, Text& buffer, int16_t& length, int16_t form_flag) {
  DateText(buffer, length, form_flag, machine.kernel().GetDate());
}

void RecordLogon(ProgramContext& context, const Text& first_name, const Text& last_name) {
  console::ProgramUnit unit(at::kLogonRecord);
  // The date is read on both sides of the time, so that a midnight between the readings never
  // pairs one day's date with the next day's time.
  pc::DosDate date;
  Text time;
  do {
    date = context.machine.kernel().GetDate();
    time = dos::SystemTime(context.machine);
  } while (!SameDate(date, context.machine.kernel().GetDate()));

  Text date_text = Text::Blanks(kDateBufferLength);
  int16_t date_length = 0;
  DateText(date_text, date_length, kShortDateForm, date);
  date_text = date_text.Left(date_length);

  const Text twelve_hour_time = TwelveHourTime(time);
  const Text name_line = first_name.Upper() + " " + last_name.Upper();
  const Text accessed_line =
      "      accessed the computer on " + date_text + " at " + twelve_hour_time;

  AppendRecord(context, name_line, accessed_line);
  ReportLogonRecorded(context, name_line, date_text, twelve_hour_time);
}

}  // namespace quillbex::logon
