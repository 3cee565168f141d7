#include "logon/date_time_confirmation.h"

#include <optional>

#include "console/keyboard_control.h"
#include "dos/system_values.h"
#include "logon/clock_card.h"
#include "logon/code_locations.h"
#include "logon/date_check.h"

namespace quillbex::logon {
namespace {

constexpr const char* kInvalidSystemDateLines[] = {
    "System date is invalid",
    "Probably 1 of 3 things...",
    "1) System date was set wrong",
    "2) Clock/Calender Battery is dead",
    "3) You don't have a Clock/Cal. Card",
    "",
    "Press any key to continue",
};

void PrepareKeyboard(ProgramContext& context) {
  console::SetKeyboardEnable(context.machine, kOnArgument);
  console::SetNumLock(context.machine, context.state.OffArgument);
  console::SetCapsLock(context.machine, context.state.OffArgument);
}

bool InRange(std::optional<int16_t> field, int16_t lowest, int16_t highest) {
  return field && *field >= lowest && *field <= highest;
}

// Asks until a date is taken, and sets it as the DOS date.
void AskDate(ProgramContext& context) {
  console::Console& console = context.console;
  for (;;) {
    PrepareKeyboard(context);
    const Text date = console.ReadLine("What is the date (in the form 08-14-1990)?");
    if (date.Empty()) continue;
    if (date.Length() < 9 || date.Length() > 10) {
      console.PrintText("Date has to be 9 or 10 characters", true);
      continue;
    }
    // A date that passes the rules but is no day of the calendar, or one that DOS cannot hold
    // (10-00-2026, 02-29-2027, 08.14.1990), is as wrong as one that fails them: it is asked
    // again, never taken as it stands or left to end the program.
    if (CheckDate(context.state, date) == DateCheck::kInvalid ||
        !dos::TrySetSystemDate(context.machine, date)) {
      console.PrintText("Invalid date or is not today's date", true);
      continue;
    }
    return;
  }
}

// Asks until a time is taken, and sets it as the DOS time. The hour is read from the whole
// answer, the minute from its last 5 characters and the second from its last 2.
void AskTime(ProgramContext& context) {
  console::Console& console = context.console;
  for (;;) {
    PrepareKeyboard(context);
    const Text time = console.ReadLine("What is the time (in the form 14:09:00)?");
    if (time.Empty()) continue;
    if (time.Length() < 7 || time.Length() > 8) {
      console.PrintText("Time must have 7 or 8 characters, 2 of which should be colons (:)", true);
      continue;
    }
    const std::optional<int16_t> hour = AnswerField(time);
    const std::optional<int16_t> minute = AnswerField(time.Right(5));
    const std::optional<int16_t> second = AnswerField(time.Right(2));
    if (!InRange(hour, 0, 23)) {
      console.PrintText("Hour must be between 0 (12 Midnight) and 23 (11 PM)", true);
    } else if (!InRange(minute, 0, 59)) {
      console.PrintText("Minutes must be between 00 and 59", true);
    } else if (!InRange(second, 0, 59)) {
      console.PrintText("Seconds must be between 00 and 59", true);
    } else {
      dos::SetSystemTime(context.machine, *hour, *minute, *second);
      return;
    }
  }
}

// The likely causes of an implausible system date, and a key to go on. The keyboard is let
// through first, so that the key can be typed even when the access check held it off.
void ExplainInvalidSystemDate(ProgramContext& context) {
  for (const char* line : kInvalidSystemDateLines) context.console.PrintText(line, true);
  console::SetKeyboardEnable(context.machine, kOnArgument);
  while (context.console.PollKey().Empty()) {
  }
}

}  // namespace

void ConfirmDateTime(ProgramContext& context) {
  console::ProgramUnit unit(at::kDateTime);
  // A self-setting card keeps the clock: its date is only tested.
  bool ask = context.state.CardSetting != kSelfSettingCard;
  for (;;) {
    if (ask) {
      AskDate(context);
      AskTime(context);
    }
    if (CheckDate(context.state, dos::SystemDate(context.machine)) == DateCheck::kValid) return;
    ExplainInvalidSystemDate(context);
    ask = true;
  }
}

}  // namespace quillbex::logon
