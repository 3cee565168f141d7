/*
 * Checks the functions that read and set values of the machine (environment entries, command tail,
 * date and time) and the parser that turns text into a number. The tests walk tables of inputs and
 * expected results, and SCOPED_TRACE names the row so that a failure can be traced to it. Where a
 * value comes from the start options, the machine is built with them first; the date test instead
 * keeps one machine, sets its date and reads it back.
 */
#include "dos/system_values.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "dos/dos_test_support.h"
#include "support/test_machine.h"

namespace quillbex::dos {
namespace {

using console::err::kIllegalCall;
using testing::TestMachine;
using testing::TestMachineOptions;

TestMachineOptions WithEnvironment(std::vector<std::string> environment) {
  TestMachineOptions options;
  options.environment = std::move(environment);
  return options;
}

TEST(EnvValueTest, FindsTheEntryThatStartsWithExactlyTheName) {
  TestMachine test(WithEnvironment(
      {"PATH=C:\\DOS", "LOGDIR=C:\\LOGS ", "LOGDIRX=wrong", "EMPTY=", "COMSPEC=C:\\COMMAND.COM"}));
  struct Case {
    const char* name;
    const char* value;
  };
  // A name has to match up to the equals sign and in the same case, so neither LOG nor logdir
  // finds LOGDIR. The trailing blank of a value is kept. An absent name and an entry without a
  // value both give an empty text.
  for (const Case& c :
       {Case{"LOGDIR", "C:\\LOGS "}, Case{"logdir", ""}, Case{"LOG", ""}, Case{"EMPTY", ""},
        Case{"LOGCARD", ""}, Case{"PATH", "C:\\DOS"}, Case{"COMSPEC", "C:\\COMMAND.COM"}}) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(EnvValue(test.machine(), c.name), Text(c.value));
  }
  // A malformed name, empty or holding a blank or an equals sign, is an error rather than an empty
  // result.
  for (const char* bad : {"", "LOG DIR", "LOGDIR=", " ", "="}) {
    SCOPED_TRACE(bad);
    EXPECT_EQ(ErrorNumber([&] { EnvValue(test.machine(), bad); }), kIllegalCall);
  }
}

TEST(CommandTailTest, LeadingBlanksGoAndLettersAreUpperCased) {
  struct Case {
    const char* typed;
    const char* tail;
  };
  // Only leading blanks are dropped; those after the last word stay. Byte 0x84 comes through
  // unchanged.
  for (const Case& c : {Case{"  q m", "Q M"}, Case{" /q /n  ", "/Q /N  "}, Case{"", ""},
                        Case{"   ", ""}, Case{" -m\x84x", "-M\x84X"}}) {
    SCOPED_TRACE(c.typed);
    TestMachineOptions options;
    options.command_tail = c.typed;
    TestMachine test(options);
    EXPECT_EQ(CommandTail(test.machine()), Text(c.tail));
  }
}

TEST(SystemDateTest, ReadsAndSetsTheDosDate) {
  TestMachine test;
  EXPECT_EQ(SystemDate(test.machine()), Text("12-22-2026"));
  struct Case {
    const char* text;
    const char* date;  // nullptr: error 5, the date unchanged
  };
  // The year has two or four digits and must lie from 1980 to 2099, so 90 becomes 1990 and 79 is
  // refused. Reading stops after four year digits, which makes 19999 count as 1999. Text after a
  // blank is ignored, but a letter right behind a two-digit year is refused, as is a leading
  // blank.
  for (const Case& c : {Case{"8-14-90", "08-14-1990"},
                        Case{"1/2/2003", "01-02-2003"},
                        Case{"08/14/1990", "08-14-1990"},
                        Case{"12-31-2099", "12-31-2099"},
                        Case{"02-29-2024 and more", "02-29-2024"},
                        Case{"3-4-19999", "03-04-1999"},
                        Case{"08-14-199", nullptr},
                        Case{"13-01-1990", nullptr},
                        Case{"02-30-1990", nullptr},
                        Case{"", nullptr},
                        Case{"8-14", nullptr},
                        Case{"8-14-", nullptr},
                        Case{"8.14.1990", nullptr},
                        Case{"-14-1990", nullptr},
                        Case{"123-1-1990", nullptr},
                        Case{"8-14-79", nullptr},
                        Case{"8-14-1979", nullptr},
                        Case{"8-14-2100", nullptr},
                        Case{"8-14-90x", nullptr},
                        Case{" 8-14-1990", nullptr}}) {
    SCOPED_TRACE(c.text);
    // Starting each row from a known date lets a refused text show that the date stayed as it was.
    SetSystemDate(test.machine(), "01-01-2000");
    const int error = ErrorNumber([&] { SetSystemDate(test.machine(), c.text); });
    EXPECT_EQ(error, c.date ? 0 : kIllegalCall);
    EXPECT_EQ(SystemDate(test.machine()), Text(c.date ? c.date : "01-01-2000"));
  }
}

TEST(SystemTimeTest, RoundsTheHundredthsButNeverShowsHour24) {
  struct Case {
    pc::DosDateTime clock;
    const char* shown;
  };
  // 49 hundredths round down and 50 round up with a carry, so 09:59:59.99 shows 10:00:00. The
  // carry is dropped only where it would pass midnight: 23:59:59.50 stays 23:59:59, while
  // 23:59:58.50 still moves up to it.
  for (const Case& c : {Case{{2026, 12, 22, 9, 5, 33, 0}, "09:05:33"},
                        Case{{2026, 12, 22, 9, 5, 33, 49}, "09:05:33"},
                        Case{{2026, 12, 22, 9, 5, 33, 50}, "09:05:34"},
                        Case{{2026, 12, 22, 9, 59, 59, 99}, "10:00:00"},
                        Case{{2026, 12, 22, 0, 0, 0, 0}, "00:00:00"},
                        Case{{2026, 12, 22, 23, 59, 58, 50}, "23:59:59"},
                        Case{{2026, 12, 22, 23, 59, 59, 49}, "23:59:59"},
                        Case{{2026, 12, 22, 23, 59, 59, 50}, "23:59:59"},
                        Case{{2026, 12, 22, 23, 59, 59, 99}, "23:59:59"}}) {
    SCOPED_TRACE(c.shown);
    TestMachineOptions options;
    options.clock = c.clock;
    TestMachine test(options);
    EXPECT_EQ(SystemTime(test.machine()), Text(c.shown));
  }
}

TEST(NumberValueTest, Grammar) {
  struct Case {
    const char* text;
    double value;
  };
  // Blanks, tabs and line ends within the number are skipped, and reading stops at the first
  // character that cannot continue it: "&o78" gives 7 because 8 is no octal digit. An exponent
  // without digits is ignored, so "1e-" is 1. Text without a number gives 0, not an error.
  for (const Case& c :
       {Case{" 1 4 ", 14},      Case{"08", 8},      Case{"1a", 1},
        Case{"&H10", 16},       Case{"", 0},        Case{"abc", 0},
        Case{"-12", -12},       Case{"+7", 7},      Case{"- 3", -3},
        Case{"\t1\r\n2", 12},   Case{"3.25", 3.25}, Case{".5", 0.5},
        Case{"5.", 5},          Case{"1e3", 1000},  Case{"1D2", 100},
        Case{"2.5E-1", 0.25},   Case{"1E+2x", 100}, Case{"1e", 1},
        Case{"1e-", 1},         Case{"1 e 2", 100}, Case{"&hff", 255},
        Case{"&HFFFF", 65535},  Case{"&H", 0},      Case{"&O17", 15},
        Case{"&o78", 7},        Case{"&X1", 0},     Case{"09:05:33", 9},
        Case{"12-22-2026", 12}, Case{"1.2.3", 1.2}, Case{"--1", 0},
        Case{"1,000", 1},       Case{"0.1", 0.1},   Case{"123456789012", 123456789012.0}}) {
    SCOPED_TRACE(c.text);
    EXPECT_DOUBLE_EQ(NumberValue(c.text), c.value);
  }
  EXPECT_TRUE(std::isinf(NumberValue("1E999")));
  EXPECT_EQ(NumberValue("1E-999"), 0);
  // Out of range is told by where the first significant digit stands, not by the sign of
  // the exponent.
  EXPECT_EQ(NumberValue(Text("0." + std::string(400, '0') + "1")), 0);
  // 400 nines are almost 1E400, so E-1 leaves about 1E399, still above the largest double. With
  // E-800 the value is near 1E-400, below the smallest one, and becomes 0.
  EXPECT_TRUE(std::isinf(NumberValue(Text(std::string(400, '9') + "E-1"))));
  EXPECT_EQ(NumberValue(Text(std::string(400, '9') + "E-800")), 0);
}

}  // namespace
}  // namespace quillbex::dos
