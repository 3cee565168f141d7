// The date and time questions, their messages and their order; the system date tested after
// them; and the record that carries the answers.

#include "logon/date_time_confirmation.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "logon/date_check.h"
#include "logon_fixture.h"
#include "pc/board/memory.h"

namespace quillbex::logon::testing {
namespace {

constexpr const char* kNames = "john<Enter>smith<Enter>";
constexpr const char* kDatePrompt = "What is the date (in the form 08-14-1990)?";
constexpr const char* kTimePrompt = "What is the time (in the form 14:09:00)?";
constexpr const char* kGoodDate = "12-22-2026<Enter>";
constexpr const char* kGoodTime = "14:09:00<Enter>";
constexpr const char* kInvalidDate = "Invalid date or is not today's date";
constexpr const char* kDateLength = "Date has to be 9 or 10 characters";
constexpr const char* kTimeLength =
    "Time must have 7 or 8 characters, 2 of which should be colons (:)";
constexpr const char* kHour = "Hour must be between 0 (12 Midnight) and 23 (11 PM)";
constexpr const char* kMinutes = "Minutes must be between 00 and 59";
constexpr const char* kSeconds = "Seconds must be between 00 and 59";

const std::vector<std::string> kExplanation = {
    "System date is invalid",
    "Probably 1 of 3 things...",
    "1) System date was set wrong",
    "2) Clock/Calender Battery is dead",
    "3) You don't have a Clock/Cal. Card",
    "",
    "Press any key to continue",
};

std::string TrimmedRight(std::string text) {
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

std::string Record(const std::string& when) {
  return "JOHN SMITH\r\n      accessed the computer on " + when + "\r\n";
}

// A run with no self-setting card: the names, then `keys` for the questions.
TestMachineOptions AskingRun(const std::string& keys) {
  TestMachineOptions options = Options(kNames + keys);
  options.environment = {"LOGCARD=NC"};
  return options;
}

// What a wrong answer shows: its line, the one message (none for an empty answer), and the
// question again, on the rows below the two name prompts.
void ExpectWrongAnswer(TestMachine& machine, const std::string& prompt, const std::string& answer,
                       const std::string& message) {
  EXPECT_EQ(LogonRow(machine, 3), TrimmedRight(prompt + answer)) << '"' << answer << '"';
  const int next = message.empty() ? 4 : 5;
  if (!message.empty()) {
    EXPECT_EQ(LogonRow(machine, 4), message) << '"' << answer << '"';
  }
  EXPECT_EQ(LogonRow(machine, next).rfind(prompt, 0), 0u)
      << '"' << answer << '"' << machine.Screen();
}

TEST(DateQuestionTest, AWrongDateGetsItsOneMessageAndTheQuestionAgain) {
  const struct {
    const char* answer;
    const char* message;
  } cases[] = {
      {"", ""},
      {"08-14-90", kDateLength},
      {"08-14-1990 ", kDateLength},
      {"8-14-90", kDateLength},
      {"13-01-19955", kDateLength},  // the length decides before the date rules
      {"08-13-1990", kInvalidDate},
      {"12-31-1989", kInvalidDate},
      {"07-20-1990", kInvalidDate},  // before the earliest date, though its day is not
      {"02-30-1990", kInvalidDate},
      {"04-31-1990", kInvalidDate},
      {"01-01-2051", kInvalidDate},
      {"13-01-1995", kInvalidDate},
      {"00-10-1995", kInvalidDate},
      {"10-00-2026", kInvalidDate},  // no day of the calendar
      {"10--1-2026", kInvalidDate},
      {"02-29-2027", kInvalidDate},  // not a leap year
      {"08.14.2026", kInvalidDate},  // separators DOS does not take
      {"1234567890", kInvalidDate},  // a month beyond 16 bits
      {"99999-1-90", kInvalidDate},
  };
  for (const auto& c : cases) {
    TestMachine machine(AskingRun(std::string(c.answer) + "<Enter>" + kGoodDate + kGoodTime));
    PrepareDrive(machine);
    EXPECT_EQ(RunLogon(machine).status, 0) << c.answer;
    ExpectWrongAnswer(machine, kDatePrompt, c.answer, c.message);
    EXPECT_EQ(machine.drive_c().ReadFile("LOGDATA/LOGONS.LOG"),
              Record("Tue, Dec 22, 2026 at  2:09 PM"))
        << c.answer;
  }
}

TEST(DateQuestionTest, AYearDosCannotHoldIsAWrongDateWhenTheEarliestDateAllowsIt) {
  TestMachine machine(AskingRun(std::string("06-15-1975<Enter>") + kGoodDate + kGoodTime));
  PrepareDrive(machine);
  machine.drive_c().WriteFile("QUILLBEX.EXE", ProgramFile(15, 15, 1, 1, 1970));
  EXPECT_EQ(RunLogon(machine).status, 0);
  ExpectWrongAnswer(machine, kDatePrompt, "06-15-1975", kInvalidDate);
}

TEST(DateQuestionTest, ATakenDateIsTheDateOfTheRecord) {
  const struct {
    const char* answer;
    const char* shown;
  } cases[] = {
      {"08-14-1990", "Tue, Aug 14, 1990"}, {"8-14-1990", "Tue, Aug 14, 1990"},
      {"08/14/1990", "Tue, Aug 14, 1990"}, {"02-29-2028", "Tue, Feb 29, 2028"},
      {"12-31-2050", "Sat, Dec 31, 2050"}, {"11-1-1990", "Thu, Nov 1, 1990"},
  };
  for (const auto& c : cases) {
    TestMachine machine(AskingRun(std::string(c.answer) + "<Enter>" + kGoodTime));
    PrepareDrive(machine);
    EXPECT_EQ(RunLogon(machine).status, 0) << c.answer;
    EXPECT_EQ(LogonRow(machine, 3), std::string(kDatePrompt) + c.answer);
    EXPECT_EQ(LogonRow(machine, 4), std::string(kTimePrompt) + "14:09:00");
    EXPECT_EQ(machine.drive_c().ReadFile("LOGDATA/LOGONS.LOG"),
              Record(std::string(c.shown) + " at  2:09 PM"))
        << c.answer;
  }
}

TEST(TimeQuestionTest, AWrongTimeGetsTheMessageOfItsFirstFailingTest) {
  const struct {
    const char* answer;
    const char* message;
  } cases[] = {
      {"", ""},
      {"14:09", kTimeLength},
      {"14:09:000", kTimeLength},
      {"24:00:00", kHour},
      {"-1:00:00", kHour},
      {"99999:00", kHour},  // beyond 16 bits
      {"24:60:60", kHour},
      {"14:60:00", kMinutes},
      {"14:60:60", kMinutes},
      {"1:99999", kMinutes},  // the minute, from the last 5 characters, beyond 16 bits
      {"14:09:60", kSeconds},
      {"14:09:-1", kSeconds},
  };
  for (const auto& c : cases) {
    TestMachine machine(
        AskingRun(std::string(kGoodDate) + c.answer + "<Enter>" + std::string(kGoodTime)));
    PrepareDrive(machine);
    EXPECT_EQ(RunLogon(machine).status, 0) << c.answer;
    // The date answer stands on row 3; the time rows follow one row lower.
    EXPECT_EQ(LogonRow(machine, 4), TrimmedRight(std::string(kTimePrompt) + c.answer)) << c.answer;
    const int next = *c.message ? 6 : 5;
    if (*c.message) {
      EXPECT_EQ(LogonRow(machine, 5), c.message) << c.answer;
    }
    EXPECT_EQ(LogonRow(machine, next), std::string(kTimePrompt) + "14:09:00") << c.answer;
  }
}

TEST(TimeQuestionTest, ATakenTimeIsTheTimeOfTheRecord) {
  const struct {
    const char* answer;
    const char* shown;
  } cases[] = {
      {"9:05:00", " 9:05 AM"},   {"14:9:00", " 2:00 PM"},  // the minute is read from ":9:00"
      {"00:00:00", " 12:00 AM"}, {"12:30:59", " 12:30 PM"}, {"23:59:00", " 11:59 PM"},
  };
  for (const auto& c : cases) {
    TestMachine machine(AskingRun(std::string(kGoodDate) + c.answer + "<Enter>"));
    PrepareDrive(machine);
    EXPECT_EQ(RunLogon(machine).status, 0) << c.answer;
    EXPECT_EQ(machine.drive_c().ReadFile("LOGDATA/LOGONS.LOG"),
              Record(std::string("Tue, Dec 22, 2026 at ") + c.shown))
        << c.answer;
  }
}

// On an XT the access check holds the keyboard off; the questions let it through again, and
// the record carries the typed date and time byte for byte, in both logs.
TEST(ConfirmDateTimeTest, TheRecordCarriesTheTypedDateAndTime) {
  TestMachineOptions options = AskingRun("8-14-2026<Enter>14:9:00<Enter>");
  options.machine.machine_class = pc::MachineClass::kXt;
  TestMachine machine(options);
  PrepareDrive(machine);
  machine.drive_c().WriteFile("LOGDATA/ACC.ESS", ProtectedFile({"john smith"}));
  EXPECT_EQ(RunLogon(machine).status, 0);
  const std::string accessed = "      accessed the computer on Fri, Aug 14, 2026 at  2:00 PM";
  EXPECT_EQ(machine.drive_c().ReadFile("LOGDATA/LOGONS.LOG"), "JOHN SMITH\r\n" + accessed + "\r\n");
  EXPECT_EQ(machine.drive_c().ReadFile("LOGDATA/LOG.ON"), ProtectedFile({"JOHN SMITH", accessed}));
}

// The lock keys are switched off before every showing of a question, repeats included: Num
// Lock and Caps Lock switched on in a wrong time answer are off again for the next one, and
// nothing after the questions touches them.
TEST(ConfirmDateTimeTest, EveryShowingOfAQuestionSwitchesTheLockKeysOff) {
  TestMachine machine(
      AskingRun(std::string(kGoodDate) + "<NumLock><CapsLock>24:00:00<Enter>" + kGoodTime));
  PrepareDrive(machine);
  EXPECT_EQ(RunLogon(machine).status, 0);
  EXPECT_EQ(LogonRow(machine, 5), kHour);
  const uint8_t flags = machine.machine().memory().Read(pc::bda::kSegment, pc::bda::kKeyboardFlags);
  EXPECT_EQ(flags & 0x60, 0);
}

TEST(ConfirmDateTimeTest, ASelfSettingCardWithAGoodDateShowsNothing) {
  TestMachine machine(Options(kNames));
  PrepareDrive(machine);
  EXPECT_EQ(RunLogon(machine).status, 0);
  EXPECT_EQ(ScreenLines(machine).size(), 2u) << machine.Screen();
  EXPECT_EQ(machine.drive_c().ReadFile("LOGDATA/LOGONS.LOG"),
            Record("Tue, Dec 22, 2026 at  9:05 AM"));
}

// The system date of 01-01-1980 comes before the default earliest date: a self-setting card
// gets the explanation, a key (which can be typed though the access check held an XT's
// keyboard off; it is not taken into the answer), and both questions.
TEST(ConfirmDateTimeTest, AnImplausibleSystemDateIsExplainedAndAskedFor) {
  TestMachineOptions options = Options(std::string(kNames) + "x" + kGoodDate + kGoodTime);
  options.clock = {1980, 1, 1, 8, 0, 0, 0};
  options.machine.machine_class = pc::MachineClass::kXt;
  TestMachine machine(options);
  PrepareDrive(machine);
  machine.drive_c().WriteFile("LOGDATA/ACC.ESS", ProtectedFile({"john smith"}));
  EXPECT_EQ(RunLogon(machine).status, 0);
  for (size_t i = 0; i < kExplanation.size(); ++i) {
    EXPECT_EQ(LogonRow(machine, 3 + static_cast<int>(i)), kExplanation[i]);
  }
  EXPECT_EQ(LogonRow(machine, 10), std::string(kDatePrompt) + "12-22-2026") << machine.Screen();
  EXPECT_EQ(LogonRow(machine, 11), std::string(kTimePrompt) + "14:09:00");
  EXPECT_EQ(machine.drive_c().ReadFile("LOGDATA/LOGONS.LOG"),
            Record("Tue, Dec 22, 2026 at  2:09 PM"));
}

}  // namespace
}  // namespace quillbex::logon::testing
