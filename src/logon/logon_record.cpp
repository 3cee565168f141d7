#include "logon/logon_record.h"

#include <array>
#include <cmath>
#include <string>
#include <string_view>

#include "dos/system_values.h"
#include "logon/code_locations.h"
#include "logon/protected_text.h"

namespace quillbex::logon {
namespace {

constexpr int16_t kNormalAttributes = 0;
constexpr int16_t kProtectedAttributes = 7;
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
  if (form_flag == 0) {
    text.append(stem).append("day, ").append(month);
  } else {
    text.append(stem.substr(0, 3)).append(", ").append(month.substr(0, 3));
  }
  text.append(" ").append(std::to_string(date.day)).append(", ").append(std::to_string(date.year));
  length = static_cast<int16_t>(text.size());
  buffer = Text(text) + buffer.Mid(length + 1);
}

void DateText(pc::Machine& machine, Text& buffer, int16_t& length, int16_t form_flag) {
  DateText(buffer, length, form_flag, machine.dos().GetDate());
}

void RecordLogon(ProgramContext& context, const Text& first_name, const Text& last_name) {
  console::ProgramUnit unit(at::kLogonRecord);
  // The date is read on both sides of the time, so that a midnight between the readings never
  // pairs one day's date with the next day's time.
  pc::DosDate date;
  Text time;
  do {
    date = context.machine.dos().GetDate();
    time = dos::SystemTime(context.machine);
  } while (!SameDate(date, context.machine.dos().GetDate()));

  Text date_text = Text::Blanks(kDateBufferLength);
  int16_t date_length = 0;
  DateText(date_text, date_length, 1, date);
  date_text = date_text.Left(date_length);

  const Text name_line = first_name.Upper() + " " + last_name.Upper();
  const Text accessed_line =
      "      accessed the computer on " + date_text + " at " + TwelveHourTime(time);

  const Text hidden_log = context.state.DataDir + "LOG.ON";
  const Text plain_log = context.state.DataDir + "LOGONS.LOG";
  dos::FileServices& services = context.file_services;
  dos::Files& files = context.files;
  services.SetAttributes(dos::PathArgument(hidden_log), kNormalAttributes);
  files.OpenFile(hidden_log, 2, dos::FileMode::kAppendAtEnd);
  files.OpenFile(plain_log, 3, dos::FileMode::kAppend);
  files.WriteFileLine(2, ProtectText(name_line));
  files.WriteFileLine(3, name_line);
  files.WriteFileLine(3, accessed_line);
  files.WriteFileLine(2, ProtectText(accessed_line));
  files.CloseAllFiles();
  services.SetAttributes(dos::PathArgument(hidden_log), kProtectedAttributes);
}

}  // namespace quillbex::logon
